// A library a test preloads (LD_PRELOAD) into a child process: it cuts the
// reads of the files the variable QOLT_CUT_READS names at a byte of each, as
// the system cuts them when a disk has a bad block there or a file is shorter
// than its size says. One cut a line, "<byte> <EIO|END|PAUSE> <file name>":
// every read of a regular file of that name (in any folder) that starts at or
// past the byte fails with EIO (EIO) or finds the file's end (END); a read
// that starts before it gives at most the bytes up to it. PAUSE cuts the reads
// short there and no more: of the reads that start at the byte, every other
// one finds the file's end and the next goes on past it, as a share that
// answers one read with nothing and the next with the rest. Every other read,
// and every read of a process without the variable, goes to the system as it
// is.
// Covered: read, pread and the fortified read the compiler may call instead;
// what a reader reads through stdio or a mapping is not cut.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum class End { Fails, FileEnd, Pause };

struct Cut {
    long long at = 0;
    End end = End::Fails;
    bool paused = false; // PAUSE: the last read that started at the byte found the end
    char name[256] = {};
};

// The words of a line for each way of ending.
constexpr struct {
    const char* word;
    End end;
} kEnds[] = {{"EIO", End::Fails}, {"END", End::FileEnd}, {"PAUSE", End::Pause}};

constexpr int kMaxCuts = 32;
Cut g_cuts[kMaxCuts];
int g_cutCount = 0;

// Reads the cuts once, before the program's own code runs (no thread reads yet).
__attribute__((constructor)) void readCuts()
{
    const char* spec = std::getenv("QOLT_CUT_READS");
    while (spec && *spec && g_cutCount < kMaxCuts) {
        const char* end = std::strchr(spec, '\n');
        const size_t length = end ? size_t(end - spec) : std::strlen(spec);
        char line[300] = {};
        if (length < sizeof line) {
            std::memcpy(line, spec, length);
            Cut& cut = g_cuts[g_cutCount];
            char how[8] = {};
            if (std::sscanf(line, "%lld %7s %255[^\n]", &cut.at, how, cut.name) == 3)
                for (const auto& [word, end] : kEnds)
                    if (std::strcmp(how, word) == 0) {
                        cut.end = end;
                        ++g_cutCount;
                        break;
                    }
        }
        spec = end ? end + 1 : nullptr;
    }
}

// The cut of the regular file open as `fd`, or none.
Cut* cutOf(int fd)
{
    if (g_cutCount == 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return nullptr;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    for (int i = 0; i < g_cutCount; ++i)
        if (std::strcmp(g_cuts[i].name, name) == 0)
            return &g_cuts[i];
    return nullptr;
}

// A read of `count` bytes of the file open as `fd`, at `offset` (where the
// file stands when negative), as its cut lets it: refused or at the end at or
// past the cut (a pause: at the end every other time a read starts at it,
// else passed on), else passed on to `system` (given the count it may read).
template <typename Call>
ssize_t cutRead(int fd, size_t count, off_t offset, const Call& system)
{
    Cut* cut = cutOf(fd);
    if (cut && offset < 0)
        offset = ::lseek(fd, 0, SEEK_CUR);
    if (!cut || offset < 0)
        return system(count);
    if (cut->end == End::Pause && offset >= cut->at) {
        if (offset == cut->at)
            cut->paused = !cut->paused;
        return offset == cut->at && cut->paused ? 0 : system(count);
    }
    if (offset >= cut->at) {
        if (cut->end == End::FileEnd)
            return 0;
        errno = EIO;
        return -1;
    }
    const unsigned long long room = static_cast<unsigned long long>(cut->at - offset);
    return system(count < room ? count : size_t(room));
}

// The system's own `name` (the next definition after this library's).
template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Tells a test that the library is loaded: how many cuts it holds.
int qolt_cut_reads_loaded()
{
    return g_cutCount;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto system = next<ssize_t (*)(int, void*, size_t)>("read");
    return cutRead(fd, count, -1, [&](size_t n) { return system(fd, buffer, n); });
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t bufferSize)
{
    static const auto system = next<ssize_t (*)(int, void*, size_t, size_t)>("__read_chk");
    return cutRead(fd, count, -1, [&](size_t n) { return system(fd, buffer, n, bufferSize); });
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto system = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    if (offset < 0)
        return system(fd, buffer, count, offset);
    return cutRead(fd, count, offset, [&](size_t n) { return system(fd, buffer, n, offset); });
}

// The same call under its large-file name.
ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) __attribute__((alias("pread")));

} // extern "C"
