#include "foundation/osdep/os_exception.h"

#include <errno.h>
#include <string.h>

namespace zq {
namespace vyn {
namespace osdep {

namespace {

constexpr int32_t k_OSExceptionCode = 42;
constexpr int32_t k_NoSuchEntryCode = 7;
constexpr int32_t k_ErrnoNoSuchEntry = 2;  // ENOENT

// strerror_r comes in two shapes (the GNU one answers a pointer that may or
// may not be the buffer, the XSI one fills the buffer); these pick whichever
// the C library declares.  strerror itself is not safe on several threads.
[[maybe_unused]] inline const char* errorText(char* /*buffer*/, const char* answer) {
    return answer;
}
[[maybe_unused]] inline const char* errorText(const char* buffer, int answer) {
    return answer == 0 ? buffer : "Unknown error";
}

NarrowString describeErrno(int number) {
    char buffer[256];
    buffer[0] = '\0';
    return NarrowString(errorText(buffer, strerror_r(number, buffer, sizeof buffer)));
}

}  // namespace

OSException::OSException() : OSException("Unknown error", 0) {}

OSException::OSException(const char* message, int32_t code)
    : Exception(nullptr, 0), message(message), code(code) {}

OSException::OSException(const NarrowString& message, int32_t code)
    : Exception(nullptr, 0), message(message), code(code) {}

OSException::~OSException() = default;
const char* OSException::what() const noexcept { return message.c_str(); }
int32_t OSException::getErrorCode() const noexcept { return k_OSExceptionCode; }
int32_t OSException::whatcode() const noexcept { return code; }

// errno is read before anything else can change it.
PosixError::PosixError() : PosixError(errno) {}

PosixError::PosixError(int number) : OSException(describeErrno(number), number) {}

PosixError::PosixError(const char* message, int32_t code) : OSException(message, code) {}

PosixError::PosixError(const NarrowString& message, int32_t code)
    : OSException(message, code) {}

PosixError::~PosixError() = default;

int32_t PosixError::getErrorCode() const noexcept {
    const int32_t number = whatcode();
    if (number == 0) return 0;
    if (number == k_ErrnoNoSuchEntry) return k_NoSuchEntryCode;
    return OSException::getErrorCode();
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
