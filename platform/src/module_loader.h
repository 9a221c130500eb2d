// The module loader's entries of the system symbol table.
#ifndef ZQRT_SRC_MODULE_LOADER_H
#define ZQRT_SRC_MODULE_LOADER_H

#include <stddef.h>

#include "zqrt/zqrt_sym.h"

namespace zqrt {

struct BuiltinSymbol {
    const char* name;
    char* value;
    SYM_TYPE type;
};

// "VxLoadLibraryFromPath" and "VxFreeLibrary", with which the system table
// starts.  A function rather than an array, so that the table can be filled
// during any other library's static initialisation.
enum { k_loaderSymbolCount = 2 };
void loaderSymbols(BuiltinSymbol (&out)[k_loaderSymbolCount]);

// Looks a name up in the modules the loader holds, oldest first, the order
// in which the host's global scope holds them.  Looking there by handle
// rather than in the global scope matters: a global lookup ties the module
// it finds to the stand-in for good, and a freed module would never unload.
// Throws std::bad_alloc.
bool findInModules(const char* name, void** address);

}  // namespace zqrt

#endif  // ZQRT_SRC_MODULE_LOADER_H
