#include "XmlExportTestSupport.h"

#include <memory>

namespace xmltest {

namespace {

std::unique_ptr<PpaDatabase> g_db;

// The shared database lives from before the first test to after the last:
// no test leaves its attachment open, and it is closed before the program ends.
class SharedDbEnvironment : public ::testing::Environment {
public:
    void SetUp() override { sharedDb(); }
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
