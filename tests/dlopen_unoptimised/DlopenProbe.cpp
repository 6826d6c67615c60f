// A program of its own, carrying the program's dlopen as every program of
// this project does, for the answers that depend on the process: asks for
// each library named in its arguments, in turn, and prints for each
// "<name>: loaded" or "<name>: NULL; dlerror=<error, or (NULL)>", then
// "refused: <n>", the ICU requests its dlopen refused. Its first request is
// the process's first call into the loader, and LD_LIBRARY_PATH is read by
// the loader when the process starts: both need a process of their own.
#include "platform/firebird/EngineIcuLookup.h"

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        void* library = dlopen(argv[i], RTLD_NOW);
        if (library) {
            std::printf("%s: loaded\n", argv[i]);
            continue;
        }
        const char* error = dlerror();
        std::printf("%s: NULL; dlerror=%s\n", argv[i], error ? error : "(NULL)");
    }
    std::printf("refused: %d\n", qolt::platform::icuLookupCounts().refused);
    return 0;
}
