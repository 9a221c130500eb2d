// The catch-all frame of every exported function and interface method: no
// exception may leave the module.  A body runs inside the frame; a
// std::bad_alloc becomes E_OUTOFMEMORY, anything else the function's failure
// answer.
#ifndef VKSUTILS_FRAME_ENTRY_FRAME_H
#define VKSUTILS_FRAME_ENTRY_FRAME_H

#include <new>
#include <utility>

#include "vksutils/vkstypes.h"

// For functions that answer an HRESULT: the body's result, E_OUTOFMEMORY when
// memory ran out, E_FAIL for any other exception.
template <typename Body>
HRESULT vksGuarded(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// For functions that answer a value or a text pointer: the body's result, or
// the fall-back the function documents for unusable input (a null text
// pointer for text) when any exception was raised.
template <typename Result, typename Body>
Result vksGuardedValue(Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return fallback;
    }
}

#endif  // VKSUTILS_FRAME_ENTRY_FRAME_H
