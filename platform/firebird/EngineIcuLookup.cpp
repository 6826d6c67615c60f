// Linked into every program of this project (not into a library): a dlopen
// that answers the embedded Firebird engine's search for ICU from the
// libraries the process has already loaded.
//
// The Firebird 3 engine finds its ICU by trying the library names of every
// version it knows, "libicuuc.so.4_19", "libicuuc.so.419", ... upwards, until
// one loads; on Debian 12 it reaches "libicuuc.so.72" after about 160 names,
// each a walk through the dynamic loader's directories (about 1,900 failed
// opens in all, half a second of the first attachment on a busy machine). The
// engine's search has no setting. The ICU it ends with is the one Qt has
// already loaded into the process, so a request for an ICU library by bare
// name is answered here: the name of a loaded ICU library is passed on to the
// loader, which finds it among the loaded objects without opening a file;
// any other ICU name is refused at once, as the loader would refuse it after
// its walk. A process with no ICU loaded gets the loader's own answer to every
// name, and so does every other library and every path.

#include "platform/firebird/EngineIcuLookup.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kIcuFamilies[] = {"libicuuc.so.", "libicui18n.so.", "libicudata.so."};

std::atomic<int> g_refused{0};
std::atomic<int> g_passedLoaded{0};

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
    const DlopenFn real = realDlopen();
    return real ? real(file, mode) : nullptr;
}
