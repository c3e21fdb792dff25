#pragma once

// For the stand-ins of the tsan build (TsanQt.cpp, TsanClone.cpp): the
// definition that a stand-in hides, the next one after the program's own, of
// the given symbol version (any version when null). The process stops when it
// is missing, as nothing could be called in its place.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

template <typename Function>
Function NextDefinition(const char* symbol, const char* version)
{
    void* found = version ? dlvsym(RTLD_NEXT, symbol, version) : dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "tsan build: %s not found behind its stand-in\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}
