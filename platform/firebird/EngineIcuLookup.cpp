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
// machine). The engine's search has no setting. A request for an ICU library
// by bare name is answered here: the name of a loaded ICU library (Qt's) is
// passed on to the loader, which finds it among the loaded objects without
// opening a file; a name the loader's cache (/etc/ld.so.cache, read once)
// lists is passed on too, as an installed ICU of another version, and so is
// a name found in a folder the loader searches for the object that asked (its
// RPATH, LD_LIBRARY_PATH, its RUNPATH, the system folders: the list the loader
// itself gives through dlinfo, each folder's names read once); any other ICU
// name of a family already loaded is refused at once, as the loader would
// refuse it after its walk. A process with no ICU loaded, or whose loader
// cache cannot be read, gets the loader's own answer to every ICU name, and
// so does a request whose folders cannot all be read (a folder that cannot be
// listed, a relative one, or one holding the subfolders the loader also
// searches: "glibc-hwcaps", "tls", a processor's name).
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
//
// A refused request returns null with an error for dlerror(), as the loader's
// own failure would: this file's dlerror answers with it. The loader's dlopen
// and dlerror are looked up before any library's initialiser runs (the
// program's .preinit_array): a lookup is a dlsym, which clears the loader's
// pending error, so a lookup made by the first dlerror() would lose the error
// that call is asked for.
//
// The caller's own search path. The loader resolves a bare name, and
// "$ORIGIN" in a path, from the object that called dlopen, which it knows by
// the call's return address: a library with the RUNPATH "$ORIGIN" opens its
// neighbour by name. So the request is passed on by a jump, never a call: the
// program's dlopen is a few instructions of assembly that ask
// qolt_route_dlopen() where the request goes (giving it that return address,
// whose object's search path the ICU answer follows) and jump there with the
// caller's return address still in place, whatever the compiler's optimisation.

#include "platform/firebird/EngineIcuLookup.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// The ICU names the machine's loader cache lists, read when first asked.
const std::optional<std::vector<std::string>>& installedIcuNames()
{
    static std::optional<std::vector<std::string>> names;
    static std::once_flag once;
    std::call_once(once, [] { names = qolt::platform::icuNamesInLoaderCache("/etc/ld.so.cache"); });
    return names;
}

// The names in a folder, read when it is first asked about (sorted). A folder
// that does not exist holds none; one that exists but cannot be listed is not
// `listed`: the loader may still open files in it by name.
struct Listing {
    std::string folder;
    bool listed = false;
    std::vector<std::string> names;
};

const Listing& folderListing(const std::string& folder)
{
    static std::mutex mutex;
    static std::deque<Listing> listings; // never moved: the references given out stay valid
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = std::find_if(listings.begin(), listings.end(), [&](const Listing& l) { return l.folder == folder; });
    if (it != listings.end())
        return *it;
    Listing listing{folder, false, {}};
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            listing.names.emplace_back(entry->d_name);
        closedir(dir);
        listing.listed = true;
    } else {
        listing.listed = errno == ENOENT || errno == ENOTDIR;
    }
    std::sort(listing.names.begin(), listing.names.end());
    return listings.emplace_back(std::move(listing));
}

bool listingHolds(const Listing& listing, const std::string& name)
{
    return std::binary_search(listing.names.begin(), listing.names.end(), name);
}

// Whether the loader, searching `folder` for a bare name, may find `name`
// there: the folder holds it, or its names do not tell: it is relative (the
// loader reads it from the working folder of the moment), cannot be listed, or
// holds a subfolder the loader also searches ("glibc-hwcaps/<level>", and the
// legacy "tls" and processor subfolders of x86-64).
bool folderMayHold(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder[0] != '/')
        return true;
    const Listing& listing = folderListing(folder);
    if (!listing.listed || listingHolds(listing, name))
        return true;
    for (const char* subfolder : {"glibc-hwcaps", "tls", "x86_64", "haswell", "xeon_phi", "avx512_1"}) {
        if (listingHolds(listing, subfolder))
            return true;
    }
    return false;
}

// The folders the loader searches for a bare name asked for by the object
// that holds `caller`, in its order (that object's RPATH or its loaders',
// LD_LIBRARY_PATH, its RUNPATH, the system folders), as the loader lists them;
// none when no loaded object holds `caller` or the loader gives no list.
std::optional<std::vector<std::string>> loaderSearchFolders(const void* caller)
{
    Dl_info info{};
    void* object = nullptr;
    if (!caller || dladdr1(caller, &info, &object, RTLD_DL_LINKMAP) == 0 || !object)
        return std::nullopt;
    Dl_serinfo size{};
    if (dlinfo(object, RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size < sizeof(Dl_serinfo))
        return std::nullopt;
    std::vector<std::max_align_t> buffer((size.dls_size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    auto* list = reinterpret_cast<Dl_serinfo*>(buffer.data());
    list->dls_size = size.dls_size;
    list->dls_cnt = size.dls_cnt;
    if (dlinfo(object, RTLD_DI_SERINFO, list) != 0)
        return std::nullopt;
    std::vector<std::string> folders;
    for (unsigned int i = 0; i < list->dls_cnt; ++i)
        folders.emplace_back(list->dls_serpath[i].dls_name);
    return folders;
}

using DlopenFn = void* (*)(const char*, int);
using DlerrorFn = char* (*)();

DlopenFn realDlopen()
{
    static const DlopenFn real = reinterpret_cast<DlopenFn>(dlsym(RTLD_NEXT, "dlopen"));
    return real;
}

DlerrorFn realDlerror()
{
    static const DlerrorFn real = reinterpret_cast<DlerrorFn>(dlsym(RTLD_NEXT, "dlerror"));
    return real;
}

// Both looked up before the first request: run from the program's
// .preinit_array, ahead of every library's initialiser, while no error is
// pending that their dlsym could clear.
void lookUpTheLoadersFunctions(int, char**, char**)
{
    realDlopen();
    realDlerror();
}

__attribute__((used, section(".preinit_array"))) void (*const g_lookUpTheLoadersFunctions)(int, char**, char**) =
    lookUpTheLoadersFunctions;

// The error of this thread's last refused request, until dlerror() gives it
// or a later request passed on to the loader replaces it.
thread_local char t_refusal[320];
thread_local bool t_refusalPending = false;

void* refuseDlopen(const char* file, int)
{
    // The loader's own error state is read out, so that dlerror() after this
    // request answers with the refusal, not with an older error.
    if (const DlerrorFn real = realDlerror())
        real();
    std::snprintf(t_refusal, sizeof t_refusal, "%s: cannot open shared object file: No such file or directory",
                  file ? file : "");
    t_refusalPending = true;
    return nullptr;
}

std::uint32_t readU32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

} // namespace

namespace qolt::platform {

std::optional<std::vector<std::string>> icuNamesInLoaderCache(const std::string& path)
{
    // glibc's cache: the header "glibc-ld.so.cache1.1" (20 bytes), the number
    // of entries and the length of their strings, then from offset 48 the
    // entries of 24 bytes (flags, the offset of the library's name, the offset
    // of its path, ...), offsets counted from the header. A cache of the old
    // format ("ld.so-1.7.0", entries of 12 bytes from offset 16) may come
    // first, the new one following it at the next multiple of 8.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::string_view kOld = "ld.so-1.7.0";
    constexpr std::string_view kNew = "glibc-ld.so.cache1.1";
    constexpr std::size_t kHeader = 48;
    constexpr std::size_t kEntry = 24;
    std::size_t start = 0;
    if (bytes.compare(0, kOld.size(), kOld) == 0) {
        if (bytes.size() < 16)
            return std::nullopt;
        start = (16 + std::size_t(readU32(bytes, 12)) * 12 + 7) / 8 * 8;
    }
    if (start > bytes.size() || bytes.compare(start, kNew.size(), kNew) != 0 || bytes.size() - start < kHeader)
        return std::nullopt;
    const std::string_view cache = std::string_view(bytes).substr(start);
    const std::size_t count = readU32(bytes, start + 20);
    const std::size_t stringsLength = readU32(bytes, start + 24);
    if (count > (cache.size() - kHeader) / kEntry || stringsLength > cache.size() - kHeader - count * kEntry)
        return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t key = readU32(bytes, start + kHeader + i * kEntry + 4);
        if (key >= cache.size())
            return std::nullopt;
        const std::size_t end = cache.find('\0', key);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string name(cache.substr(key, end - key));
        if (icuFamily(name.c_str()))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

IcuLookupDecision decideIcuLookup(const char* file, const std::vector<std::string>& loaded,
                                  const std::optional<std::vector<std::string>>& installed,
                                  const std::optional<std::vector<std::string>>& searchFolders)
{
    if (!file || std::strchr(file, '/'))
        return IcuLookupDecision::AskTheLoader;
    const char* family = icuFamily(file);
    if (!family)
        return IcuLookupDecision::AskTheLoader;
    bool familyLoaded = false;
    for (const std::string& name : loaded) {
        if (name == file)
            return IcuLookupDecision::AlreadyLoaded;
        if (name.compare(0, std::strlen(family), family) == 0)
            familyLoaded = true;
    }
    const std::string name(file);
    if (!familyLoaded || !installed || std::binary_search(installed->begin(), installed->end(), name)
        || !searchFolders)
        return IcuLookupDecision::AskTheLoader;
    for (const std::string& folder : *searchFolders) {
        if (folderMayHold(folder, name))
            return IcuLookupDecision::AskTheLoader;
    }
    return IcuLookupDecision::Refuse;
}

IcuLookupDecision decideIcuLookup(const char* file, const void* caller)
{
    // The caller's search folders are asked of the loader only for a name
    // that would otherwise be refused.
    const IcuLookupDecision withoutFolders =
        decideIcuLookup(file, loadedIcuNames(), installedIcuNames(), std::vector<std::string>{});
    if (withoutFolders != IcuLookupDecision::Refuse)
        return withoutFolders;
    return decideIcuLookup(file, loadedIcuNames(), installedIcuNames(), loaderSearchFolders(caller));
}

IcuLookupDecision decideIcuLookup(const char* file)
{
    return decideIcuLookup(file, reinterpret_cast<const void*>(&icuLookupCounts));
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
    const Listing& listing = folderListing(std::string(file, name - 1));
    return listingHolds(listing, "lib" + std::string(name) + ".so") && !listingHolds(listing, name)
        ? EngineModuleDecision::Refuse
        : EngineModuleDecision::AskTheLoader;
}

int engineModuleLookupsRefused()
{
    return g_modulesRefused.load();
}

} // namespace qolt::platform

// Where a dlopen request goes: the loader's dlopen, or refuseDlopen(). Called
// by the program's dlopen below with the request's own arguments and the
// address it returns to, in the object that asked.
extern "C" __attribute__((visibility("hidden"), used)) DlopenFn qolt_route_dlopen(const char* file, int,
                                                                                   const void* caller)
{
    using qolt::platform::IcuLookupDecision;
    switch (qolt::platform::decideIcuLookup(file, caller)) {
    case IcuLookupDecision::Refuse:
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return refuseDlopen;
    case IcuLookupDecision::AlreadyLoaded:
        g_passedLoaded.fetch_add(1, std::memory_order_relaxed);
        break;
    case IcuLookupDecision::AskTheLoader:
        break;
    }
    if (qolt::platform::decideEngineModuleLookup(file, g_engineRoot.load(std::memory_order_acquire))
        == qolt::platform::EngineModuleDecision::Refuse) {
        g_modulesRefused.fetch_add(1, std::memory_order_relaxed);
        return refuseDlopen;
    }
    const DlopenFn real = realDlopen();
    if (!real)
        return refuseDlopen;
    // The loader's answer replaces an earlier refusal, as its own would.
    t_refusalPending = false;
    return real;
}

// The program's dlopen: keeps its two arguments across the call to
// qolt_route_dlopen() (its third argument the return address) and jumps to
// the function it returns, so that the function it reaches sees the caller's
// return address, not this file's.
#if defined(__x86_64__)
asm(R"(
    .text
    .globl dlopen
    .type dlopen, @function
    .p2align 4
dlopen:
    .cfi_startproc
    endbr64
    movq (%rsp), %rdx
    pushq %rdi
    .cfi_adjust_cfa_offset 8
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    call qolt_route_dlopen
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    popq %rsi
    .cfi_adjust_cfa_offset -8
    popq %rdi
    .cfi_adjust_cfa_offset -8
    jmp *%rax
    .cfi_endproc
    .size dlopen, .-dlopen
)");
#else
#error "the program's dlopen has no jump for this processor (EngineIcuLookup.cpp)"
#endif

// dlerror() answers with this thread's last refusal when the loader has no
// newer error of its own, once, as the loader gives its errors.
extern "C" char* dlerror() noexcept
{
    const DlerrorFn real = realDlerror();
    char* loaderError = real ? real() : nullptr;
    // An error of the loader came after the refusal (whose request read the
    // loader's error out): it is the one given, and the refusal's is gone.
    const bool refusal = t_refusalPending && !loaderError;
    t_refusalPending = false;
    return refusal ? t_refusal : loaderError;
}
