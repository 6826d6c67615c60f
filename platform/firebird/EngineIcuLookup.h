#pragma once

// The answer every program of this project gives to a library request for ICU
// by bare name (see EngineIcuLookup.cpp): the embedded Firebird engine tries
// about 160 ICU names before the one Qt has already loaded.

namespace qolt::platform {

enum class IcuLookupDecision {
    AskTheLoader,  // not an ICU name, a path, or no ICU of that family loaded
    AlreadyLoaded, // the name of a loaded ICU library: the loader finds it at once
    Refuse,        // another version of a loaded ICU library: refused without a search
};

IcuLookupDecision decideIcuLookup(const char* file);

struct IcuLookupCounts {
    int refused = 0;
    int passedLoaded = 0;
};

// How many requests this process's dlopen refused, and passed on as loaded.
IcuLookupCounts icuLookupCounts();

} // namespace qolt::platform
