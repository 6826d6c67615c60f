#pragma once
#include <functional>

class QProcess;

namespace qolt {

// The ways markDescriptorsCloseOnExec reaches the process's descriptors, in
// the order it tries them.
enum class DescriptorSweep {
    // One call to the kernel: close_range(3, ~0U, CLOSE_RANGE_CLOEXEC)
    // (Linux 5.11 and later).
    Kernel,
    // Each descriptor listed in /proc/self/fd.
    ProcFolder,
    // Every number from 3 below the limit of open files (RLIMIT_NOFILE).
    EveryNumber,
};

// Marks close-on-exec every descriptor of the calling process numbered 3 or
// more, so that a program it executes receives standard input, output and
// error alone. The descriptors stay open in this process. Tries the ways from
// `first` on, in the order above, and returns the one that did it:
// EveryNumber, the last, always does (a descriptor numbered at or above the
// limit of open files, which exists only when the limit was lowered after it
// was opened, is then missed).
//
// Async-signal-safe (system calls only, no allocation), writes no memory but
// its own stack and uses little of it (under 300 bytes), so a child started
// from a process with many threads can call it before it executes its
// program.
DescriptorSweep markDescriptorsCloseOnExec(DescriptorSweep first = DescriptorSweep::Kernel) noexcept;

// Makes the programs `process` starts receive only the standard input,
// output and error it gives them, none of this program's other descriptors:
// the embedded database engine opens the exercise databases (their exclusive
// lock held as long as any process keeps them open) and the files of its lock
// folder without close-on-exec, and a program that inherited them (a viewer
// left open) would keep the databases locked after this program has ended.
// QProcess's own pipe that reports a failed start to this program is
// close-on-exec already and keeps working: a program that cannot be started
// is still told as not started.
//
// Sets the process's child modifier; `alsoInChild`, when given, runs in the
// child first. Qt 6.4 runs the modifier in a child that shares this process's
// memory until it executes its program (clone with CLONE_VM | CLONE_VFORK), on
// a stack of its own of 4 KiB in Debian's build of which Qt's own frames take
// most: a modifier that uses more than some 700 bytes of stack overwrites the
// frames of the thread that starts the process. `alsoInChild` keeps to
// async-signal-safe calls, writes nothing but its own stack and uses little
// of it.
void handOnlyStandardFiles(QProcess& process, std::function<void()> alsoInChild = {});

} // namespace qolt
