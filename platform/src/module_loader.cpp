// The module loader: modules are host shared objects, loaded with their
// symbols made global so that a module's functions are found by name, as
// the board's loader adds them to the system symbol table.  The functions
// are reached through that table only and are not exported by name.

#include "module_loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "zqrt/zqrt_fs.h"

namespace {

// s_loads' lock guards how often each handle the loader answered is still
// loaded, so that a free of anything else is refused instead of reaching
// dlclose.  Never destroyed: modules may be freed from static destructors.
struct Loads {
    std::mutex lock;
    std::unordered_map<void*, unsigned> counts;
};

Loads& loads() {
    static Loads* s_loads = new Loads;
    return *s_loads;
}

thread_local char t_loaderError[512];

void setLoaderError(const char* why) {
    snprintf(t_loaderError, sizeof t_loaderError, "%s", why ? why : "");
}

intptr_t loadLibraryFromPath(const char* path, int /*flags*/) {
    if (path == nullptr || path[0] == '\0') {
        setLoaderError("no module path");
        errno = EINVAL;
        return 0;
    }
    char host[ZQRT_HOST_PATH_MAX];
    if (zqrtHostPath(path, host, sizeof host) != 0) {
        const int error = errno;
        setLoaderError(strerror(error));
        errno = error;
        return 0;
    }
    try {
        // A name without a slash would be searched for along the host's
        // library path; the board takes it against the working directory.
        const std::string file = strchr(host, '/') ? std::string(host) : "./" + std::string(host);
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) {
            setLoaderError(dlerror());
            errno = access(file.c_str(), F_OK) == 0 ? ENOEXEC : ENOENT;
            return 0;
        }
        Loads& l = loads();
        std::lock_guard<std::mutex> hold(l.lock);
        ++l.counts[handle];
        setLoaderError("");
        return reinterpret_cast<intptr_t>(handle);
    } catch (const std::bad_alloc&) {
        setLoaderError("out of memory");
        errno = ENOMEM;
        return 0;
    }
}

STATUS freeLibrary(intptr_t handle, int /*flags*/) {
    void* module = reinterpret_cast<void*>(handle);
    {
        Loads& l = loads();
        std::lock_guard<std::mutex> hold(l.lock);
        auto found = l.counts.find(module);
        if (found == l.counts.end()) {
            errno = EINVAL;
            return ERROR;
        }
        if (--found->second == 0) l.counts.erase(found);
    }
    // Outside the lock: the module's destructors may load or free modules.
    if (dlclose(module) != 0) {
        setLoaderError(dlerror());
        errno = EINVAL;
        return ERROR;
    }
    return OK;
}

}  // namespace

namespace zqrt {

void loaderSymbols(BuiltinSymbol (&out)[k_loaderSymbolCount]) {
    // The loader's types, checked where the functions are made.
    const zqrtLoadLibraryFunc load = loadLibraryFromPath;
    const zqrtFreeLibraryFunc free = freeLibrary;
    out[0] = BuiltinSymbol{"VxLoadLibraryFromPath", reinterpret_cast<char*>(load),
                           SYM_GLOBAL | SYM_TEXT};
    out[1] = BuiltinSymbol{"VxFreeLibrary", reinterpret_cast<char*>(free), SYM_GLOBAL | SYM_TEXT};
}

}  // namespace zqrt

extern "C" const char* zqrtLoaderError(void) { return t_loaderError; }
