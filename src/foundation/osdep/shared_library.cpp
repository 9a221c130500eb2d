#include "foundation/osdep/shared_library.h"

#include <errno.h>
#include <stdio.h>

#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "foundation/osdep/path_system_text.h"
#include "foundation/trace_sink.h"
#include "zqrt/zqrt_sym.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {

const char k_LoaderName[] = "VxLoadLibraryFromPath";
const char k_UnloaderName[] = "VxFreeLibrary";
const WCHAR k_ModuleSuffix[] = u".out";

// The texts of the failures, one pair per way of loading.
struct LoaderTexts {
    const char* missing;
    const char* null;
};

const LoaderTexts k_LoadTexts = {
    "SharedLibrary::load got error loading library loader symbol",
    "SharedLibrary::load loaded symbol OK but value was NULL",
};
const LoaderTexts k_DeprecatedTexts = {
    "SharedLibrary deprecated c'tor got error loading library loader symbol",
    "SharedLibrary deprecated c'tor loaded symbol OK but value was NULL",
};
const LoaderTexts k_UnloadTexts = {
    "SharedLibrary::unload got error loading library unloader symbol",
    "SharedLibrary::unload loaded symbol OK but value was NULL",
};
const char k_LookupFailed[] = "SharedLibrary::getFunctionPointer failed";

// A platform function found by name; failures raise with the texts given.
char* requireSymbol(const char* name, const LoaderTexts& texts) {
    char* value = nullptr;
    if (symFindByName(sysSymTbl, name, &value, nullptr) != OK) throw PosixError(texts.missing, 0);
    if (value == nullptr) throw PosixError(texts.null, 0);
    return value;
}

// Calls the loader.  A module file that others than trusted users could
// change is refused by the loader (EPERM); that refusal is told here, once,
// in the loader's words, which name the file and the permission to fix:
// unlike a missing module, it is a fault only the operator can mend, and
// the callers' own lines say only that the module did not load.
intptr_t callLoader(zqrtLoadLibraryFunc loader, const char* path) {
    errno = 0;
    const intptr_t handle = loader(path, 0);
    if (handle == 0 && errno == EPERM) {
        char message[k_TraceLineCapacity];
        snprintf(message, sizeof message, "Error: %s", zqrtLoaderError());
        VKS_SINK_TRACE(TRACE_ERROR, message);
    }
    return handle;
}

// Loads the module at a narrow path; 0 when the loader does not load it.
intptr_t loadModule(const char* path, const LoaderTexts& texts) {
    const zqrtLoadLibraryFunc loader =
        reinterpret_cast<zqrtLoadLibraryFunc>(requireSymbol(k_LoaderName, texts));
    return callLoader(loader, path);
}

// A last component without any "." names a module by its bare name.
WideString completedPath(const WideString& path) {
    if (path.empty()) return path;
    const WideString last = path::fileName(path);
    if (last.empty() || last.find(u'.') != WideString::npos) return path;
    return path::join(path::parent(path), last + k_ModuleSuffix);
}

}  // namespace

SharedLibrary::SharedLibrary()
    : m_path(), m_handle(0), m_unloadOnDestroy(true), m_secondFlag(false) {}

SharedLibrary::SharedLibrary(const WideString& path, bool unloadOnDestroy, bool secondFlag)
    : m_path(completedPath(path)),
      m_handle(0),
      m_unloadOnDestroy(unloadOnDestroy),
      m_secondFlag(secondFlag) {
    load();
}

SharedLibrary::SharedLibrary(const char* path, bool unloadOnDestroy, bool secondFlag)
    : m_path(), m_handle(0), m_unloadOnDestroy(unloadOnDestroy), m_secondFlag(secondFlag) {
    if (path != nullptr && path[0] != '\0') m_handle = loadModule(path, k_DeprecatedTexts);
}

SharedLibrary::SharedLibrary(const SharedLibrary& other)
    : m_path(other.m_path),
      m_handle(0),
      m_unloadOnDestroy(other.m_unloadOnDestroy),
      m_secondFlag(other.m_secondFlag) {
    if (other.isLoaded()) load();
}

SharedLibrary& SharedLibrary::operator=(const SharedLibrary& other) {
    SharedLibrary copy(other);
    swap(copy);
    return *this;
}

void SharedLibrary::swap(SharedLibrary& other) noexcept {
    m_path.swap(other.m_path);
    const intptr_t handle = m_handle;
    m_handle = other.m_handle;
    other.m_handle = handle;
    const bool unloadOnDestroy = m_unloadOnDestroy;
    m_unloadOnDestroy = other.m_unloadOnDestroy;
    other.m_unloadOnDestroy = unloadOnDestroy;
    const bool secondFlag = m_secondFlag;
    m_secondFlag = other.m_secondFlag;
    other.m_secondFlag = secondFlag;
}

SharedLibrary::~SharedLibrary() {
    try {
        unload();
    } catch (...) {
        // The unloader is gone; the module stays loaded.
    }
}

// A second load by the same object would take a second reference under the
// same handle, and one unload would never let the module go; so an object
// that has its module loaded keeps it.  A path that holds a zero unit would
// reach the loader as a shorter path naming another module: it is not
// loaded.
void SharedLibrary::load() {
    if (m_path.empty() || isLoaded()) return;
    const zqrtLoadLibraryFunc loader =
        reinterpret_cast<zqrtLoadLibraryFunc>(requireSymbol(k_LoaderName, k_LoadTexts));
    NarrowString text;
    if (!path_detail::toSystemText(m_path, text)) return;
    m_handle = callLoader(loader, text.c_str());
}

// The handle is forgotten once the unloader has been called, whatever it
// answered: the load is given back either way.
void SharedLibrary::unload() {
    if (m_handle == 0 || !m_unloadOnDestroy) return;
    const zqrtFreeLibraryFunc unloader =
        reinterpret_cast<zqrtFreeLibraryFunc>(requireSymbol(k_UnloaderName, k_UnloadTexts));
    unloader(m_handle, 0);
    m_handle = 0;
}

void* SharedLibrary::getFunctionPointer(const char* name, bool quiet) const {
    char* value = nullptr;
    if (name != nullptr && symFindByName(sysSymTbl, name, &value, nullptr) == OK) return value;
    if (quiet) return nullptr;
    throw PosixError(k_LookupFailed, 0);
}

void* SharedLibrary::getFunctionPointer(const WideString& name, bool quiet) const {
    NarrowString text;
    if (!path_detail::toSystemText(name, text)) {
        if (quiet) return nullptr;
        throw PosixError(k_LookupFailed, 0);
    }
    return getFunctionPointer(text.c_str(), quiet);
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
