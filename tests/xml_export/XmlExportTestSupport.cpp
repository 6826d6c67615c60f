#include "XmlExportTestSupport.h"

#include <memory>

namespace xmltest {

namespace {

std::unique_ptr<PpaDatabase> g_db;

// Closes the shared database before the program ends.
class SharedDbEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_db.reset(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SharedDbEnvironment);

} // namespace

PpaDatabase& sharedDb()
{
    if (!g_db)
        g_db = std::make_unique<PpaDatabase>();
    return *g_db;
}

} // namespace xmltest
