#pragma once
// UBSan's check of an object's dynamic type (the "vptr" check of the
// sanitizer build, scripts/sanitizers.sh) asks the system for a pipe and
// writes the object's bytes into it to learn whether it may read the object's
// type information. In a process that has no descriptor to spare on purpose (a
// test of a program at its limit of open files) the pipe is refused, the check
// takes the memory for unreadable and stops the program on a sound object "of
// no type"; where writes are refused, the runtime stops on its own failed
// write. Its suppressions cannot help: an object whose type cannot be read
// matches none. Tests that take these calls away ask here first.
#include <dlfcn.h>

namespace qolt::test {

// Whether UBSan's runtime is in this process (the sanitizer build).
inline bool typeChecksNeedSpareFiles()
{
    return ::dlsym(RTLD_DEFAULT, "__ubsan_handle_dynamic_type_cache_miss") != nullptr;
}

} // namespace qolt::test
