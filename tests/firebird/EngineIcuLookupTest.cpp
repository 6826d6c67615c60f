#include "FbTestBase.h"

#include "platform/firebird/EngineIcuLookup.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

using qolt::platform::decideIcuLookup;
using qolt::platform::decideEngineModuleLookup;
using qolt::platform::EngineModuleDecision;
using qolt::platform::engineModuleLookupsRefused;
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

// The engine's attachment asks for its modules by a path without "lib" and
// ".so" (the engine plugin, the character sets); the program's dlopen refuses
// those at once, and the engine loads each by its real name.
TEST_F(FbTest, TheEnginesModulePathsWithoutTheirRealNameAreRefusedAtOnce)
{
    // The fixture attached a database: the engine and its character sets are loaded.
    EXPECT_GE(engineModuleLookupsRefused(), 2) << "the engine's module paths reached the loader";
    // Upper-casing by a collation of the character set module.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UPPER(CAST('ação' AS VARCHAR(10) CHARACTER SET WIN1252) "
                                    "COLLATE WIN_PTBR) FROM RDB$DATABASE"))
                  .toString(),
              QStringLiteral("AÇÃO"));
}

TEST(EngineIcuLookup, OnlyModulePathsInsideTheEnginesRootWithTheLibraryBesideThemAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    for (const char* file : {"plugins/libEngine12.so", "plugins/Both", "plugins/libBoth.so", "plugins/libNoSuffix",
                             "intl/libfbintl.so", "libtop.so"}) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(f).path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file;
    }
    struct Case {
        std::string file;
        std::string root;
        EngineModuleDecision expected;
    };
    const EngineModuleDecision refuse = EngineModuleDecision::Refuse;
    const EngineModuleDecision ask = EngineModuleDecision::AskTheLoader;
    const Case cases[] = {
        {root + "/plugins/Engine12", root, refuse},
        {root + "/intl/fbintl", root, refuse},
        {root + "/top", root, refuse},
        {root + "/plugins/Engine12", root + "/", refuse},
        // The file asked for exists, or the engine's next name does not.
        {root + "/plugins/Both", root, ask},
        {root + "/plugins/Missing", root, ask},
        {root + "/nofolder/Engine12", root, ask},
        // The file's real name, or part of it, already given.
        {root + "/plugins/Engine12.so", root, ask},
        {root + "/plugins/libEngine12", root, ask},
        {root + "/plugins/libEngine12.so", root, ask},
        {root + "/plugins/NoSuffix", root, ask},
        {root + "/plugins/Engine12.so.3", root, ask},
        // Outside the root, or no file name.
        {root + "x/plugins/Engine12", root, ask},
        {root + "/plugins/Engine12", root + "/plugins/Engine", ask},
        {root + "/plugins/Engine12", root + "/intl", ask},
        {root, root, ask},
        {root + "/plugins/", root, ask},
        {root + "/plugins/Engine12", "/", ask},
        {root + "/plugins/Engine12", "", ask},
        {root + "/plugins/Engine12", root.substr(1), ask},
        // Bare names, relative paths and ICU names.
        {"Engine12", root, ask},
        {"plugins/Engine12", root, ask},
        {"libicuuc.so.52", root, ask},
        {"", root, ask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideEngineModuleLookup(c.file.c_str(), c.root.c_str()), c.expected)
            << c.file << " in " << c.root;
    EXPECT_EQ(decideEngineModuleLookup(nullptr, root.c_str()), ask);
    EXPECT_EQ(decideEngineModuleLookup((root + "/plugins/Engine12").c_str(), nullptr), ask);
}
