#include "support/RefusingSystem.h"
#include "support/SanitizerFiles.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <cstddef>
#include <fcntl.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qolt::test {

namespace {

constexpr int kCannotRefuse = 77;

// Runs `work` in a child process after `refuse` (given the descriptor the
// answer is written to) set up its refusal, and returns what `work` returned;
// nothing when `refuse` returned false.
std::optional<QString> inChild(const std::function<bool(int)>& refuse, const std::function<QString()>& work)
{
    int answer[2];
    if (::pipe(answer) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(answer[0]);
        if (!refuse(answer[1]))
            ::_exit(kCannotRefuse);
        const QByteArray said = work().toUtf8();
        const bool sent = ::write(answer[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(answer[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        said.append(buffer, n);
    }
    ::close(answer[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotRefuse)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("(the child process ended with status %1)").arg(status);
    return QString::fromUtf8(said);
}

// An executable range of a library's code: [begin, end).
struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The code of UBSan's runtime, when it is in this process (the sanitizer
// build): its check of an object's type writes the object's bytes into a pipe
// of its own to learn whether it may read them, and stops the program when
// that write is refused. Found before the child is made, as the loader's lists
// are not to be walked in a child of a process with threads.
std::vector<CodeRange> typeCheckCode()
{
    std::vector<CodeRange> ranges;
    if (!typeChecksNeedSpareFiles())
        return ranges;
    Dl_info info{};
    if (::dladdr(::dlsym(RTLD_DEFAULT, "__ubsan_handle_dynamic_type_cache_miss"), &info) == 0 || !info.dli_fname)
        return ranges;
    struct Search {
        const char* library;
        std::vector<CodeRange>* ranges;
    } search{info.dli_fname, &ranges};
    ::dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!library->dlpi_name || std::strcmp(library->dlpi_name, s->library) != 0)
                return 0;
            for (int i = 0; i < library->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = library->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                    continue;
                const std::uintptr_t begin = library->dlpi_addr + segment.p_vaddr;
                s->ranges->push_back({begin, begin + segment.p_memsz});
            }
            return 1;
        },
        &search);
    return ranges;
}

// Sets up the refusal of inRefusingSystem() in this process; `answer` is the
// descriptor whose writes go on, and the calls made from `passing` (the
// sanitizer runtime's own) go on too.
bool refuseCalls(Refused what, int errorNumber, int answer, const std::vector<CodeRange>& passing)
{
    // The low word of a call's argument, which holds a descriptor or the
    // flags of an open.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const auto low = [](int n) { return __u32(offsetof(seccomp_data, args) + n * sizeof(__u64)); };
#else
    const auto low = [](int n) { return __u32(offsetof(seccomp_data, args) + n * sizeof(__u64) + 4); };
#endif
    const __u32 refuse = SECCOMP_RET_ERRNO | (__u32(errorNumber) & SECCOMP_RET_DATA);
    const __u32 creates = O_CREAT | (O_TMPFILE & ~O_DIRECTORY);
    std::vector<sock_filter> filter;
    // A call made from the code of `passing` is let through: a range whose
    // words above the low 32 bits differ from its end's is not looked for.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const __u32 ipLow = offsetof(seccomp_data, instruction_pointer);
    const __u32 ipHigh = ipLow + 4;
#else
    const __u32 ipHigh = offsetof(seccomp_data, instruction_pointer);
    const __u32 ipLow = ipHigh + 4;
#endif
    for (const CodeRange& range : passing) {
        if ((range.begin >> 32) != ((range.end - 1) >> 32))
            continue;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ipHigh));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(range.begin >> 32), 0, 4));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ipLow));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __u32(range.begin), 0, 2));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __u32(range.end), 1, 0));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    switch (what) {
    case Refused::Writes: {
        // A write of any kind to a descriptor past the standard three,
        // the answer's excepted.
        const int calls[] = {__NR_write, __NR_pwrite64, __NR_writev, __NR_pwritev};
        const int count = int(std::size(calls));
        for (int i = 0; i < count; ++i)
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(calls[i]), __u8(count - i), 0));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low(0)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(answer), 1, 0));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 1, 0));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
        break;
    }
    case Refused::Creations:
    case Refused::Opens:
        // An open by name; for a creation, only one that creates a file.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        if (what == Refused::Creations) {
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low(2)));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, creates, 1, 0));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
        break;
    }
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

std::optional<QString> inChildProcess(const std::function<QString()>& work)
{
    return inChild([](int) { return true; }, work);
}

std::optional<QString> inRefusingSystem(Refused what, int errorNumber, const std::function<QString()>& work)
{
    const std::vector<CodeRange> passing = typeCheckCode();
    return inChild([what, errorNumber, &passing](int answer) { return refuseCalls(what, errorNumber, answer, passing); },
                   work);
}

std::optional<QString> withNoFileToSpare(const std::function<QString()>& work)
{
    // UBSan's type check needs descriptors of its own (SanitizerFiles.h): in
    // the sanitizer build every open by name is refused for too many open
    // files instead, which the program meets as it meets its limit.
    if (typeChecksNeedSpareFiles())
        return inRefusingSystem(Refused::Opens, EMFILE, work);
    return inChild(
        [](int) {
            struct rlimit limit {};
            if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
            limit.rlim_cur = 0;
            return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
        },
        work);
}

} // namespace qolt::test
