// The module loader: modules are host shared objects, loaded with their
// symbols made global so that a module's functions are found by name, as
// the board's loader adds them to the system symbol table.  The functions
// are reached through that table only and are not exported by name.  Only
// a regular file that only trusted users can change is loaded
// (module_file_check.h).

#include "module_loader.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "module_file_check.h"
#include "zqrt/zqrt_fs.h"

namespace {

struct Load {
    void* handle;
    std::string file;  // as given to dlopen
    unsigned count;    // loads not freed yet
};

// s_loads' lock guards the modules the loader holds, in the order of their
// first load, so that a free of anything else is refused instead of
// reaching dlclose.  Never destroyed: modules may be freed from static
// destructors.
struct Loads {
    std::mutex lock;
    std::vector<Load> modules;

    std::vector<Load>::iterator find(void* handle) {
        for (auto it = modules.begin(); it != modules.end(); ++it) {
            if (it->handle == handle) return it;
        }
        return modules.end();
    }
};

Loads& loads() {
    static Loads* s_loads = new Loads;
    return *s_loads;
}

thread_local char t_loaderError[1024];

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
    // The real path of the file, which is what gets loaded: a name without
    // a slash is taken against the working directory, as the board takes
    // it, and never searched for along the host's library path.
    char file[PATH_MAX];
    const int refused =
        zqrt::checkModuleFile(host, file, sizeof file, t_loaderError, sizeof t_loaderError);
    if (refused != 0) {
        errno = refused;
        return 0;
    }
    try {
        void* handle = dlopen(file, RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) {
            setLoaderError(dlerror());
            errno = access(file, F_OK) == 0 ? ENOEXEC : ENOENT;
            return 0;
        }
        Loads& l = loads();
        std::lock_guard<std::mutex> hold(l.lock);
        auto found = l.find(handle);
        if (found != l.modules.end()) {
            ++found->count;
        } else {
            l.modules.push_back(Load{handle, file, 1});
        }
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
        auto found = l.find(module);
        if (found == l.modules.end()) {
            errno = EINVAL;
            return ERROR;
        }
        if (--found->count == 0) l.modules.erase(found);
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

bool findInModules(const char* name, void** address) {
    // The host loader's lock is held while a module's constructors run, and
    // they may look names up; so no lock of ours is held across a call into
    // the host loader.  Each module is held by a load of its own for the
    // lookup instead, so that a free on another thread cannot unload it
    // meanwhile; one freed already is not loaded again.
    std::vector<std::string> files;
    {
        Loads& l = loads();
        std::lock_guard<std::mutex> hold(l.lock);
        for (const Load& module : l.modules) files.push_back(module.file);
    }
    for (const std::string& file : files) {
        void* held = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (held == nullptr) continue;
        void* found = dlsym(held, name);
        dlclose(held);
        if (found != nullptr) {
            *address = found;
            return true;
        }
    }
    return false;
}

}  // namespace zqrt

extern "C" const char* zqrtLoaderError(void) { return t_loaderError; }
