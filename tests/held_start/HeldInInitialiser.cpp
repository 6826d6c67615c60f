// A library a test preloads into the program (LD_PRELOAD): its initialiser
// runs ahead of the program's own initialisers and of main(), after the
// program's first code of its own (its .preinit_array). It tells the test
// that the program has reached it (a line on standard error) and holds the
// program there until a signal ends it.
#include <unistd.h>

namespace {

__attribute__((constructor)) void holdInInitialiser()
{
    static const char reached[] = "held in a library initialiser\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, reached, sizeof reached - 1);
    for (;;)
        ::pause();
}

} // namespace
