// The system symbol table: what was added to it, in front of the process's
// global symbols.

#include <dlfcn.h>
#include <errno.h>
#include <link.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "module_loader.h"
#include "zqrt/zqrt_sym.h"

struct zqrtSymbolTable {
    int unused;
};

namespace {

zqrtSymbolTable s_systemTableTag;

struct Entry {
    char* value;
    SYM_TYPE type;
    uint16_t group;
};

// s_symbols' lock guards its entries: per name, oldest first.  Filled with
// the loader's entries when first used; never destroyed, so that lookups
// from static destructors still work.
struct Symbols {
    std::mutex lock;
    std::unordered_map<std::string, std::vector<Entry>> byName;
};

Symbols& symbols() {
    static Symbols* s_symbols = [] {
        Symbols* made = new Symbols;
        zqrt::BuiltinSymbol builtins[zqrt::k_loaderSymbolCount];
        zqrt::loaderSymbols(builtins);
        for (const zqrt::BuiltinSymbol& builtin : builtins) {
            made->byName[builtin.name].push_back(Entry{builtin.value, builtin.type, 0});
        }
        return made;
    }();
    return *s_symbols;
}

// The handle of the program itself, whose scope is the program and the
// libraries it started with.
void* program() {
    static void* s_program = dlopen(nullptr, RTLD_NOW);
    return s_program;
}

// A global symbol's kind, from the host's symbol record where it has one.
SYM_TYPE globalType(void* address) {
    Dl_info info;
    void* extra = nullptr;
    if (dladdr1(address, &info, &extra, RTLD_DL_SYMENT) == 0 || extra == nullptr) {
        return SYM_GLOBAL;
    }
    const ElfW(Sym)* symbol = static_cast<const ElfW(Sym)*>(extra);
    const unsigned kind = symbol->st_info & 0xf;
    return (kind == STT_FUNC || kind == STT_GNU_IFUNC) ? (SYM_GLOBAL | SYM_TEXT)
                                                       : (SYM_GLOBAL | SYM_DATA);
}

STATUS fail(int error) {
    errno = error;
    return ERROR;
}

}  // namespace

extern "C" {
SYMTAB_ID sysSymTbl = &s_systemTableTag;
}

extern "C" STATUS symFindByName(SYMTAB_ID table, const char* name, char** value, SYM_TYPE* type) {
    if (table != &s_systemTableTag || name == nullptr || value == nullptr) return fail(EINVAL);
    try {
        Symbols& s = symbols();
        std::lock_guard<std::mutex> hold(s.lock);
        auto found = s.byName.find(name);
        if (found != s.byName.end() && !found->second.empty()) {
            const Entry& newest = found->second.back();
            *value = newest.value;
            if (type != nullptr) *type = newest.type;
            return OK;
        }
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    }
    // Looked up by handle, and in the global scope only as a last resort: a
    // lookup there from this library ties what it finds to the process for
    // good, and a freed module would never unload.  First the program's own
    // scope (the program, the libraries it started with and, on glibc, what
    // joined the global scope since), then each module the loader holds,
    // then whatever else was loaded with global symbols.
    void* address = dlsym(program(), name);
    try {
        if (address == nullptr && !zqrt::findInModules(name, &address)) {
            address = dlsym(RTLD_DEFAULT, name);
        }
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    }
    if (address == nullptr) return fail(ENOENT);
    *value = static_cast<char*>(address);
    if (type != nullptr) *type = globalType(address);
    return OK;
}

extern "C" STATUS symAdd(SYMTAB_ID table, const char* name, char* value, SYM_TYPE type,
                         uint16_t group) {
    if (table != &s_systemTableTag || name == nullptr || name[0] == '\0') return fail(EINVAL);
    try {
        Symbols& s = symbols();
        std::lock_guard<std::mutex> hold(s.lock);
        s.byName[name].push_back(Entry{value, type, group});
        return OK;
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    }
}

extern "C" STATUS symRemove(SYMTAB_ID table, const char* name, SYM_TYPE type) {
    if (table != &s_systemTableTag || name == nullptr) return fail(EINVAL);
    try {
        Symbols& s = symbols();
        std::lock_guard<std::mutex> hold(s.lock);
        auto found = s.byName.find(name);
        if (found == s.byName.end()) return fail(ENOENT);
        std::vector<Entry>& entries = found->second;
        for (size_t i = entries.size(); i-- > 0;) {
            if (entries[i].type != type) continue;
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            if (entries.empty()) s.byName.erase(found);
            return OK;
        }
        return fail(ENOENT);
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    }
}
