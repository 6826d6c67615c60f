// A library whose RUNPATH is "$ORIGIN": it opens its neighbour in the same
// folder by bare name, and by a path that starts with "$ORIGIN".
#include <dlfcn.h>

extern "C" void* qolt_open_neighbour_by_name()
{
    return dlopen("libqolt_origin_neighbour.so", RTLD_NOW);
}

extern "C" void* qolt_open_neighbour_by_origin()
{
    return dlopen("$ORIGIN/libqolt_origin_neighbour.so", RTLD_NOW);
}

// An ICU name of a version the machine lacks, which this folder holds.
extern "C" void* qolt_open_icu_neighbour_by_name()
{
    return dlopen("libicui18n.so.4_19", RTLD_NOW);
}
