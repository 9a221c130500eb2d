// Failures of operating-system calls.  Unlike the rest of the family these
// carry no source position (line 0, no file): they describe what the system
// said, with its error number.
#ifndef VKSUTILS_FOUNDATION_OSDEP_OS_EXCEPTION_H
#define VKSUTILS_FOUNDATION_OSDEP_OS_EXCEPTION_H

#include <stdint.h>

#include "foundation/exception.h"
#include "foundation/string_base.h"

namespace zq {
namespace vyn {
namespace osdep {

class OSException : public exception::Exception {
public:
    // "Unknown error", code 0.
    OSException();
    OSException(const char* message, int32_t code);
    OSException(const NarrowString& message, int32_t code);
    ~OSException() override;

    const char* what() const noexcept override;  // the message
    int32_t getErrorCode() const noexcept override;  // 42
    // The operating system's error number, or 0.
    virtual int32_t whatcode() const noexcept;

private:
    NarrowString message;
    int32_t code;
};

class PosixError : public OSException {
public:
    // The C library's text for the current errno, and errno as the code.
    PosixError();
    PosixError(const char* message, int32_t code);
    PosixError(const NarrowString& message, int32_t code);
    ~PosixError() override;

    // 0 when the code is 0, 7 when it is 2 (ENOENT), otherwise 42.
    int32_t getErrorCode() const noexcept override;

private:
    explicit PosixError(int number);
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_OS_EXCEPTION_H
