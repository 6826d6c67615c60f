// Linked into every program of this project (not into a library): a dlopen
// that answers two of the embedded Firebird engine's library searches without
// the failed opens they would make. Every other request, and every request in
// a process where the rule has nothing to go by, gets the loader's own answer.
//
// ICU by bare name. The Firebird 3 engine finds its ICU by trying the library
// names of every version it knows, "libicuuc.so.4_19", "libicuuc.so.419", ...
// upwards, until one loads; on Debian 12 it reaches "libicuuc.so.72" after
// about 160 names, each a walk through the dynamic loader's directories (about
// 1,900 failed opens in all, half a second of the first attachment on a busy
// machine). The engine's search has no setting. The ICU it ends with is the
// one Qt has already loaded into the process, so a request for an ICU library
// by bare name is answered here: the name of a loaded ICU library is passed on
// to the loader, which finds it among the loaded objects without opening a
// file; any other ICU name is refused at once, as the loader would refuse it
// after its walk. A process with no ICU loaded gets the loader's own answer to
// every ICU name.
//
// The engine's own modules by path. The engine's module loader asks for its
// plugins and its character sets by a path without prefix and suffix
// (".../plugins/Engine12", ".../intl/fbintl", the latter once for each
// character set it knows), and only when that fails for "lib<name>.so" in the
// same folder, the file that exists: every attachment made a failed open for
// each. The loader must load the module by its real name itself (it checks
// that a module's symbols come from the file of the name it asked for), so
// such a request is refused at once when it would fail: a path inside the
// engine's root folder (given by the Firebird layer before the first
// attachment) whose file name has no "lib" prefix and no ".so", in a folder
// that holds "lib<name>.so" and no file of the name asked for. The names of
// each such folder are read once. A request for a file that exists, or with
// no "lib<name>.so" beside it, goes to the loader as it is.

#include "platform/firebird/EngineIcuLookup.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kIcuFamilies[] = {"libicuuc.so.", "libicui18n.so.", "libicudata.so."};

std::atomic<int> g_refused{0};
std::atomic<int> g_passedLoaded{0};

// Set once, before the first attachment; read by every dlopen after it.
std::atomic<const char*> g_engineRoot{nullptr};
std::atomic<int> g_modulesRefused{0};

const char* icuFamily(const char* name)
{
    for (const char* family : kIcuFamilies) {
        if (std::strncmp(name, family, std::strlen(family)) == 0)
            return family;
    }
    return nullptr;
}

// The file names of the ICU libraries loaded when first asked: Qt's own ICU
// is loaded with the program, before any database is attached.
const std::vector<std::string>& loadedIcuNames()
{
    static std::vector<std::string> names;
    static std::once_flag once;
    std::call_once(once, [] {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) -> int {
                const char* path = info->dlpi_name;
                if (!path || !*path)
                    return 0;
                const char* slash = std::strrchr(path, '/');
                const char* base = slash ? slash + 1 : path;
                if (icuFamily(base))
                    static_cast<std::vector<std::string>*>(out)->emplace_back(base);
                return 0;
            },
            &names);
    });
    return names;
}

// Whether `folder` holds files named `name` and `libName`, from the folder's
// names read when it is first asked about (sorted; empty when unreadable).
void folderHolds(const std::string& folder, const std::string& name, const std::string& libName, bool* holdsName,
                 bool* holdsLibName)
{
    struct Listing {
        std::string folder;
        std::vector<std::string> names;
    };
    static std::mutex mutex;
    static std::vector<Listing> listings;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = std::find_if(listings.begin(), listings.end(), [&](const Listing& l) { return l.folder == folder; });
    if (it == listings.end()) {
        Listing listing{folder, {}};
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir))
                listing.names.emplace_back(entry->d_name);
            closedir(dir);
        }
        std::sort(listing.names.begin(), listing.names.end());
        it = listings.insert(listings.end(), std::move(listing));
    }
    *holdsName = std::binary_search(it->names.begin(), it->names.end(), name);
    *holdsLibName = std::binary_search(it->names.begin(), it->names.end(), libName);
}

using DlopenFn = void* (*)(const char*, int);

DlopenFn realDlopen()
{
    static const DlopenFn real = reinterpret_cast<DlopenFn>(dlsym(RTLD_NEXT, "dlopen"));
    return real;
}

} // namespace

namespace qolt::platform {

IcuLookupDecision decideIcuLookup(const char* file)
{
    if (!file || std::strchr(file, '/'))
        return IcuLookupDecision::AskTheLoader;
    const char* family = icuFamily(file);
    if (!family)
        return IcuLookupDecision::AskTheLoader;
    bool familyLoaded = false;
    for (const std::string& loaded : loadedIcuNames()) {
        if (loaded == file)
            return IcuLookupDecision::AlreadyLoaded;
        if (loaded.compare(0, std::strlen(family), family) == 0)
            familyLoaded = true;
    }
    return familyLoaded ? IcuLookupDecision::Refuse : IcuLookupDecision::AskTheLoader;
}

IcuLookupCounts icuLookupCounts()
{
    return {g_refused.load(), g_passedLoaded.load()};
}

void setEngineRootFolder(const char* folder)
{
    // Kept for the life of the process: a dlopen on another thread may be reading it.
    if (folder && *folder)
        g_engineRoot.store(strdup(folder), std::memory_order_release);
}

EngineModuleDecision decideEngineModuleLookup(const char* file, const char* root)
{
    if (!file || !root)
        return EngineModuleDecision::AskTheLoader;
    std::size_t rootLength = std::strlen(root);
    while (rootLength > 0 && root[rootLength - 1] == '/')
        --rootLength;
    if (rootLength == 0 || root[0] != '/' || std::strncmp(file, root, rootLength) != 0 || file[rootLength] != '/')
        return EngineModuleDecision::AskTheLoader;
    const char* name = std::strrchr(file, '/') + 1;
    if (!*name || std::strncmp(name, "lib", 3) == 0 || std::strstr(name, ".so"))
        return EngineModuleDecision::AskTheLoader;
    bool holdsName = false;
    bool holdsLibName = false;
    folderHolds(std::string(file, name - 1), name, "lib" + std::string(name) + ".so", &holdsName, &holdsLibName);
    return holdsLibName && !holdsName ? EngineModuleDecision::Refuse : EngineModuleDecision::AskTheLoader;
}

int engineModuleLookupsRefused()
{
    return g_modulesRefused.load();
}

} // namespace qolt::platform

extern "C" void* dlopen(const char* file, int mode)
{
    using qolt::platform::IcuLookupDecision;
    switch (qolt::platform::decideIcuLookup(file)) {
    case IcuLookupDecision::Refuse:
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    case IcuLookupDecision::AlreadyLoaded:
        g_passedLoaded.fetch_add(1, std::memory_order_relaxed);
        break;
    case IcuLookupDecision::AskTheLoader:
        break;
    }
    if (qolt::platform::decideEngineModuleLookup(file, g_engineRoot.load(std::memory_order_acquire))
        == qolt::platform::EngineModuleDecision::Refuse) {
        g_modulesRefused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    const DlopenFn real = realDlopen();
    return real ? real(file, mode) : nullptr;
}
