#pragma once
// One demo accounting database (schema, DemoData rows and the unpaid
// commitments' rows) shared by the tests of a suite; they only read it.
#include "fixtures/FixtureDatabase.h"
#include "fixtures/Resolution012Demo.h"
#include "fixtures/UnpaidCommitmentsDemo.h"
#include "platform/firebird/FbBackend.h"
#include "platform/money/Decimal.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace demonstratives_test {

class DemoDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qolt::fixtures::FixtureDatabase::Options o;
        o.demoRows = true;
        s_db = std::make_unique<qolt::fixtures::FixtureDatabase>(o);
        qolt::fixtures::UnpaidCommitmentsDemo::insert(s_db->connection(), 2016);
        qolt::fixtures::Resolution012Demo::insert(s_db->connection(), 2016);
        qolt::fixtures::Resolution012Demo::insertEducation(s_db->connection(), 2016);
        s_backend = std::make_unique<qolt::fb::FbBackend>(s_db->connection());
    }
    static void TearDownTestSuite()
    {
        s_backend.reset();
        s_db.reset();
    }
    static qolt::sql::Backend& db() { return *s_backend; }

    static inline std::unique_ptr<qolt::fixtures::FixtureDatabase> s_db;
    static inline std::unique_ptr<qolt::fb::FbBackend> s_backend;
};

} // namespace demonstratives_test
