#include "FbTestBase.h"

#include "platform/firebird/EngineIcuLookup.h"

#include <dlfcn.h>

using qolt::platform::decideIcuLookup;
using qolt::platform::icuLookupCounts;
using qolt::platform::IcuLookupDecision;

// The engine's first attachment looks for ICU by name; the program answers
// from the ICU Qt already loaded, and the engine still gets a working ICU.
TEST_F(FbTest, TheEnginesSearchForIcuIsAnsweredFromTheLoadedLibraries)
{
    // The fixture attached a database: the engine has searched already.
    EXPECT_GT(icuLookupCounts().refused, 0) << "the engine's ICU names did not reach the program's dlopen";

    // Upper-casing and a collation by ICU work on the attachment.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UPPER(CAST('ação' AS VARCHAR(10) CHARACTER SET UTF8)) "
                                    "FROM RDB$DATABASE"))
                  .toString(),
              QStringLiteral("AÇÃO"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IIF(CAST('ç' AS VARCHAR(5) CHARACTER SET UTF8) COLLATE UNICODE_CI "
                                    "= 'Ç', 1, 0) FROM RDB$DATABASE"))
                  .toInt(),
              1);
    // Both libraries the engine uses were asked for by the loaded name.
    EXPECT_GE(icuLookupCounts().passedLoaded, 2);
}

TEST(EngineIcuLookup, OnlyOtherVersionsOfALoadedIcuAreRefused)
{
    struct Case {
        const char* name;
        IcuLookupDecision expected;
    };
    const Case cases[] = {
        {"libicuuc.so.4_19", IcuLookupDecision::Refuse},
        {"libicuuc.so.52", IcuLookupDecision::Refuse},
        {"libicui18n.so.7_2", IcuLookupDecision::Refuse},
        {"libicudata.so.999", IcuLookupDecision::Refuse},
        // Paths, other libraries and the unversioned name go to the loader.
        {"/usr/lib/x86_64-linux-gnu/libicuuc.so.4_19", IcuLookupDecision::AskTheLoader},
        {"libicuuc.so", IcuLookupDecision::AskTheLoader},
        {"libfbclient.so.2", IcuLookupDecision::AskTheLoader},
        {"libicuucx.so.4", IcuLookupDecision::AskTheLoader},
        {"", IcuLookupDecision::AskTheLoader},
        {nullptr, IcuLookupDecision::AskTheLoader},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideIcuLookup(c.name), c.expected) << (c.name ? c.name : "(null)");

    // The ICU this process carries (Qt's) is passed on and found at once.
    Dl_info info{};
    void* sym = dlsym(RTLD_DEFAULT, "u_errorName_72");
    if (!sym) {
        for (int v = 50; v < 100 && !sym; ++v)
            sym = dlsym(RTLD_DEFAULT, ("u_errorName_" + std::to_string(v)).c_str());
    }
    ASSERT_NE(sym, nullptr) << "no ICU loaded in this process";
    ASSERT_NE(dladdr(sym, &info), 0);
    const std::string path = info.dli_fname;
    const std::string loaded = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(decideIcuLookup(loaded.c_str()), IcuLookupDecision::AlreadyLoaded) << loaded;
    void* handle = dlopen(loaded.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << loaded;
    if (handle)
        dlclose(handle);
    EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
}
