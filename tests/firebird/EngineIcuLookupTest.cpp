#include "FbTestBase.h"

#include "platform/firebird/EngineIcuLookup.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using qolt::platform::decideIcuLookup;
using qolt::platform::decideEngineModuleLookup;
using qolt::platform::EngineModuleDecision;
using qolt::platform::engineModuleLookupsRefused;
using qolt::platform::icuLookupCounts;
using qolt::platform::IcuLookupDecision;
using qolt::platform::icuNamesInLoaderCache;

namespace {

// The file name of the ICU common library this process carries (Qt's).
std::string loadedIcuCommonLibrary()
{
    void* sym = nullptr;
    for (int v = 50; v < 100 && !sym; ++v)
        sym = dlsym(RTLD_DEFAULT, ("u_errorName_" + std::to_string(v)).c_str());
    Dl_info info{};
    if (!sym || dladdr(sym, &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    return path.substr(path.rfind('/') + 1);
}

void appendU32(std::string& out, std::uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A loader cache of glibc's format listing `names` (each at "/lib/<name>"),
// optionally behind a block of the old format of `oldEntries` entries.
std::string loaderCache(const std::vector<std::string>& names, int oldEntries = -1)
{
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;
    const std::size_t stringsStart = 48 + 24 * names.size();
    for (const std::string& name : names) {
        const auto key = std::uint32_t(stringsStart + strings.size());
        strings += name + '\0';
        offsets.emplace_back(key, std::uint32_t(stringsStart + strings.size()));
        strings += "/lib/" + name + '\0';
    }
    std::string cache = "glibc-ld.so.cache1.1";
    appendU32(cache, std::uint32_t(names.size()));
    appendU32(cache, std::uint32_t(strings.size()));
    cache.append(20, '\0'); // flags, padding, extension offset, unused
    for (const auto& [key, value] : offsets) {
        appendU32(cache, 0x0303);
        appendU32(cache, key);
        appendU32(cache, value);
        cache.append(12, '\0'); // os version, hardware capabilities
    }
    cache += strings;
    if (oldEntries < 0)
        return cache;
    std::string old = "ld.so-1.7.0";
    old += '\0';
    appendU32(old, std::uint32_t(oldEntries));
    old.append(12 * oldEntries, '\x01');
    old.resize((old.size() + 7) / 8 * 8, '\0');
    return old + cache;
}

} // namespace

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
    const std::string loaded = loadedIcuCommonLibrary();
    ASSERT_FALSE(loaded.empty()) << "no ICU loaded in this process";
    EXPECT_EQ(decideIcuLookup(loaded.c_str()), IcuLookupDecision::AlreadyLoaded) << loaded;
    void* handle = dlopen(loaded.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << loaded;
    if (handle)
        dlclose(handle);
    EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
}

// An ICU of another version that the machine has goes to the loader; only
// names the loader's cache does not list are refused, and only while an ICU
// of the same family is loaded.
TEST(EngineIcuLookup, AnInstalledIcuOfAnotherVersionIsLeftToTheLoader)
{
    const std::vector<std::string> loaded = {"libicudata.so.72", "libicui18n.so.72", "libicuuc.so.72"};
    const std::vector<std::string> installed = {"libicudata.so.72", "libicui18n.so.67", "libicui18n.so.72",
                                                "libicuuc.so.67", "libicuuc.so.72"};
    const std::vector<std::string> none;
    const std::vector<std::string> noFolders;
    struct Case {
        const char* name;
        const std::vector<std::string>& loaded;
        std::optional<std::vector<std::string>> installed;
        IcuLookupDecision expected;
    };
    const Case cases[] = {
        {"libicuuc.so.72", loaded, installed, IcuLookupDecision::AlreadyLoaded},
        {"libicuuc.so.67", loaded, installed, IcuLookupDecision::AskTheLoader},
        {"libicui18n.so.67", loaded, installed, IcuLookupDecision::AskTheLoader},
        // Versions beside the installed ones, and a family whose other version is missing.
        {"libicuuc.so.66", loaded, installed, IcuLookupDecision::Refuse},
        {"libicuuc.so.6", loaded, installed, IcuLookupDecision::Refuse},
        {"libicuuc.so.671", loaded, installed, IcuLookupDecision::Refuse},
        {"libicudata.so.67", loaded, installed, IcuLookupDecision::Refuse},
        // No cache read, an empty cache, no ICU loaded.
        {"libicuuc.so.66", loaded, std::nullopt, IcuLookupDecision::AskTheLoader},
        {"libicuuc.so.66", loaded, none, IcuLookupDecision::Refuse},
        {"libicuuc.so.66", none, installed, IcuLookupDecision::AskTheLoader},
        {"libicuuc.so.72", none, installed, IcuLookupDecision::AskTheLoader},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideIcuLookup(c.name, c.loaded, c.installed, noFolders), c.expected)
            << c.name << " loaded " << c.loaded.size() << " installed "
            << (c.installed ? int(c.installed->size()) : -1);
}

// A name the loader's cache does not list is still left to the loader when a
// folder it searches for the caller (LD_LIBRARY_PATH, a RUNPATH, ...) holds
// it, or may hold it where its names do not tell.
TEST(EngineIcuLookup, AnIcuInAFolderTheLoaderSearchesIsLeftToTheLoader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string top = QFile::encodeName(dir.path()).toStdString();
    for (const char* file : {"holds/libicuuc.so.66", "other/libicuuc.so.65", "other/libicuuc.so.660",
                             "hwcaps/glibc-hwcaps/x86-64-v3/libicuuc.so.66", "tls/tls/libicuuc.so.66",
                             "platform/x86_64/libicuuc.so.66", "unreadable/libicuuc.so.66"}) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(f).path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file;
    }
    // Searchable, not readable (but to root): the loader opens a file in it by name.
    const QString unreadable = dir.filePath(QStringLiteral("unreadable"));
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFile::ExeOwner));

    const std::vector<std::string> loaded = {"libicudata.so.72", "libicui18n.so.72", "libicuuc.so.72"};
    const std::vector<std::string> installed = {"libicuuc.so.72"};
    using Folders = std::optional<std::vector<std::string>>;
    struct Case {
        const char* label;
        Folders folders;
        IcuLookupDecision expected;
    };
    const IcuLookupDecision refuse = IcuLookupDecision::Refuse;
    const IcuLookupDecision ask = IcuLookupDecision::AskTheLoader;
    const Case cases[] = {
        {"none searched", std::vector<std::string>{}, refuse},
        {"not known", std::nullopt, ask},
        {"holds it", std::vector<std::string>{top + "/other", top + "/holds"}, ask},
        {"holds it, written with a slash", std::vector<std::string>{top + "/holds/"}, ask},
        {"holds other versions", std::vector<std::string>{top + "/other"}, refuse},
        {"missing", std::vector<std::string>{top + "/missing", top + "/holds/libicuuc.so.66"}, refuse},
        {"glibc-hwcaps subfolder", std::vector<std::string>{top + "/hwcaps"}, ask},
        {"tls subfolder", std::vector<std::string>{top + "/tls"}, ask},
        {"processor subfolder", std::vector<std::string>{top + "/platform"}, ask},
        {"relative", std::vector<std::string>{"holds"}, ask},
        {"empty", std::vector<std::string>{""}, ask},
        {"unreadable", std::vector<std::string>{top + "/unreadable"}, ask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideIcuLookup("libicuuc.so.66", loaded, installed, c.folders), c.expected) << c.label;
    // A loaded name, or one the cache lists, whatever the folders.
    EXPECT_EQ(decideIcuLookup("libicuuc.so.72", loaded, installed, std::vector<std::string>{top + "/other"}),
              IcuLookupDecision::AlreadyLoaded);
    EXPECT_EQ(decideIcuLookup("libicuuc.so.65", loaded, std::vector<std::string>{"libicuuc.so.65"},
                              std::vector<std::string>{top + "/missing"}),
              ask);
    QFile::setPermissions(unreadable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(EngineIcuLookup, TheLoadersCacheGivesTheIcuNamesItLists)
{
    // This machine's cache lists the ICU this process carries.
    const std::string loaded = loadedIcuCommonLibrary();
    ASSERT_FALSE(loaded.empty()) << "no ICU loaded in this process";
    const std::optional<std::vector<std::string>> machine = icuNamesInLoaderCache("/etc/ld.so.cache");
    ASSERT_TRUE(machine.has_value());
    EXPECT_TRUE(std::binary_search(machine->begin(), machine->end(), loaded)) << loaded;
    EXPECT_FALSE(std::binary_search(machine->begin(), machine->end(), std::string("libicuuc.so.4_19")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<std::string> names = {"libicuuc.so.67", "libc.so.6", "libicudata.so.67", "libicuuc.so",
                                            "libicuuc.so.67", "libicuucx.so.1"};
    const std::vector<std::string> icu = {"libicudata.so.67", "libicuuc.so.67"};
    const std::string whole = loaderCache(names);
    std::string badKey = whole;
    badKey[48 + 4] = '\xff';
    badKey[48 + 5] = '\xff';
    struct Case {
        const char* label;
        std::string bytes;
        std::optional<std::vector<std::string>> expected;
    };
    const Case cases[] = {
        {"new format", whole, icu},
        {"behind the old format", loaderCache(names, 3), icu},
        {"behind an empty old format", loaderCache(names, 0), icu},
        {"no entries", loaderCache({}), std::vector<std::string>{}},
        {"cut in its strings", whole.substr(0, whole.size() - 20), std::nullopt},
        {"cut in its entries", whole.substr(0, 48 + 24 * 3), std::nullopt},
        {"cut in its header", whole.substr(0, 40), std::nullopt},
        {"a name past its end", badKey, std::nullopt},
        {"the old format alone", loaderCache({}, 2).substr(0, 40), std::nullopt},
        {"another file", std::string("\x7f" "ELF") + std::string(100, '\0'), std::nullopt},
        {"empty", std::string(), std::nullopt},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("ld.so.cache"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes.data(), qint64(c.bytes.size()));
        f.close();
        EXPECT_EQ(icuNamesInLoaderCache(QFile::encodeName(path).toStdString()), c.expected) << c.label;
    }
    EXPECT_EQ(icuNamesInLoaderCache(QFile::encodeName(dir.filePath(QStringLiteral("missing"))).toStdString()),
              std::nullopt);
}

// A refused request leaves its error for dlerror(), until a newer error of
// the loader or a request the loader answers replaces it.
TEST(EngineIcuLookup, ARefusedRequestLeavesItsErrorForDlerror)
{
    const std::string loaded = loadedIcuCommonLibrary();
    ASSERT_FALSE(loaded.empty()) << "no ICU loaded in this process";
    ASSERT_EQ(decideIcuLookup("libicuuc.so.4_19"), IcuLookupDecision::Refuse);
    dlerror();

    EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
    const char* error = dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error), "libicuuc.so.4_19: cannot open shared object file: No such file or directory");
    EXPECT_EQ(dlerror(), nullptr);

    // The loader's own later error is the one given.
    EXPECT_EQ(dlopen("libicui18n.so.4_19", RTLD_LAZY), nullptr);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "qolt_no_such_symbol"), nullptr);
    error = dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("qolt_no_such_symbol"), std::string::npos) << error;
    EXPECT_EQ(dlerror(), nullptr);

    // A request the loader answers clears the refusal's error.
    EXPECT_EQ(dlopen("libicudata.so.4_19", RTLD_LAZY), nullptr);
    void* handle = dlopen(loaded.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dlerror(), nullptr);
    dlclose(handle);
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
