#pragma once

// The answers every program of this project gives to the embedded Firebird
// engine's library requests (see EngineIcuLookup.cpp): ICU by bare name, which
// the engine tries about 160 names of before the one Qt has already loaded,
// and the engine's own modules by a path without "lib" and ".so", which the
// engine's loader tries before the file's real name.

#include <optional>
#include <string>
#include <vector>

namespace qolt::platform {

enum class IcuLookupDecision {
    AskTheLoader,  // not an ICU name, a path, no ICU of that family loaded, or one the loader may find
    AlreadyLoaded, // the name of a loaded ICU library: the loader finds it at once
    Refuse,        // another version of a loaded ICU library the loader would not find: refused without a search
};

// The answer to a request for `file` made by the object that holds the
// address `caller`, in this process: from the ICU libraries loaded and the ICU
// names of the loader's cache, each read once, and the folders the loader
// searches for that object (each folder's names read once).
IcuLookupDecision decideIcuLookup(const char* file, const void* caller);

// The same answer for a request made by the program itself.
IcuLookupDecision decideIcuLookup(const char* file);

// The same answer given the names of the ICU libraries loaded, those of the
// loader's cache (none when the cache could not be read, sorted) and the
// folders the loader searches for the caller (none when not known).
IcuLookupDecision decideIcuLookup(const char* file, const std::vector<std::string>& loaded,
                                  const std::optional<std::vector<std::string>>& installed,
                                  const std::optional<std::vector<std::string>>& searchFolders);

// The ICU library names ("libicuuc.so.72", ...) a loader cache file of glibc
// lists, sorted; none when the file cannot be read or is not such a cache.
std::optional<std::vector<std::string>> icuNamesInLoaderCache(const std::string& path);

struct IcuLookupCounts {
    int refused = 0;
    int passedLoaded = 0;
};

// How many requests this process's dlopen refused, and passed on as loaded.
IcuLookupCounts icuLookupCounts();

// The engine's root folder (the client library's, e.g.
// "/usr/lib/x86_64-linux-gnu/firebird/3.0"), given by the Firebird layer once
// the client library is loaded and before the first attachment. Until it is
// given, every module request gets the loader's own answer.
void setEngineRootFolder(const char* folder);

enum class EngineModuleDecision {
    AskTheLoader, // not a module path inside the engine's root, or no "lib<name>.so" beside it
    Refuse,       // no such file, "lib<name>.so" beside it: refused without a search
};

// The answer to a request for `file` when the engine's root folder is `root`:
// a path inside the root whose file name has no "lib" prefix and no ".so",
// in a folder that holds "lib<name>.so" and no file of the name asked for, is
// refused (the engine's loader asks for "lib<name>.so" next). The names of
// each folder are read once, when the first such path in it is asked for.
EngineModuleDecision decideEngineModuleLookup(const char* file, const char* root);

// How many module requests inside the engine's root this process's dlopen refused.
int engineModuleLookupsRefused();

} // namespace qolt::platform
