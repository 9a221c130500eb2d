// One loadable module of the board, loaded by path, and its functions found
// by name.
//
// The board's module loader and unloader are not called directly: they are
// found by name ("VxLoadLibraryFromPath", "VxFreeLibrary") in the system
// symbol table at the moment they are needed, so a system without them
// reports that as an error of the operation that needed them.
//
// An object made with unloadOnDestroy set holds its module for exactly its
// own life; one made without it loads its module for the rest of the
// system's life and only forgets the handle when it goes.  A copy loads the
// module again and so holds a load of its own.  A module the loader refuses
// is no error: isLoaded answers false, and the caller looks.
//
// No lock: one task uses one object at a time.  The loader and the symbol
// table are the platform's and may be used from any task.
#ifndef VKSUTILS_FOUNDATION_OSDEP_SHARED_LIBRARY_H
#define VKSUTILS_FOUNDATION_OSDEP_SHARED_LIBRARY_H

#include <stdint.h>

#include "foundation/string_base.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace osdep {

class SharedLibrary {
public:
    // Nothing loaded: empty path, unloadOnDestroy set, secondFlag clear.
    SharedLibrary();

    // Completes the path (a last component without any "." gets ".out":
    // /c/zq-rt/system/vksdd becomes /c/zq-rt/system/vksdd.out, while x.dat,
    // /c/x/ and the empty path stay as they are), keeps it and the flags,
    // and loads the module.  load's errors leave the constructor.
    SharedLibrary(const WideString& path, bool unloadOnDestroy = true, bool secondFlag = false);

    // The older form: loads exactly the path given (nothing is completed and
    // the path is not kept, so a copy of this object loads nothing), with the
    // "SharedLibrary deprecated c'tor ..." texts in its errors.  A null or
    // empty path loads nothing.
    SharedLibrary(const char* path, bool unloadOnDestroy = true, bool secondFlag = false);

    // Copies the path and the flags and, when other has its module loaded,
    // loads it again.
    SharedLibrary(const SharedLibrary& other);
    SharedLibrary& operator=(const SharedLibrary& other);
    void swap(SharedLibrary& other) noexcept;

    // Unloads (as unload does), then lets the path go.  A failing unload
    // does not leave the destructor: the module then stays loaded.
    virtual ~SharedLibrary();

    // Loads the module at the path through "VxLoadLibraryFromPath".  An
    // empty path, or a module already loaded by this object, is left alone.
    // A loader missing from the symbol table, or registered with a null
    // address, raises PosixError (code 0).
    void load();

    // Frees this object's load through "VxFreeLibrary", unless nothing is
    // loaded or unloadOnDestroy is clear.  A missing or null unloader raises
    // PosixError (code 0).
    void unload();

    bool isLoaded() const { return m_handle != 0; }
    intptr_t handle() const { return m_handle; }
    const WideString& path() const { return m_path; }
    bool unloadOnDestroy() const { return m_unloadOnDestroy; }
    bool secondFlag() const { return m_secondFlag; }

    // The address of a global symbol of the running system, those of every
    // loaded module included: the lookup does not use this object's module.
    // A name that is not found answers null when quiet is set and raises
    // PosixError "SharedLibrary::getFunctionPointer failed" (code 0)
    // otherwise.
    void* getFunctionPointer(const char* name, bool quiet = false) const;
    void* getFunctionPointer(const WideString& name, bool quiet = false) const;

private:
    WideString m_path;
    intptr_t m_handle;  // 0 while nothing is loaded
    bool m_unloadOnDestroy;
    bool m_secondFlag;  // kept, copied and swapped; nothing here reads it
};

inline void swap(SharedLibrary& a, SharedLibrary& b) noexcept { a.swap(b); }

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_SHARED_LIBRARY_H
