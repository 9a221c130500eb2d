/*
 * Throws with the file and line it is given; the inline bounds checks pass their own position, not
 * their caller's.
 */
#include "foundation/little_endian.h"

#include "foundation/exception.h"

namespace zq {
namespace vyn {

void raiseBufferOverflow(const char* file, int32_t line) {
    throw exception::BufferOverflow(file, line);
}

void raiseDeserializationError(const char* file, int32_t line) {
    throw exception::DeserializationError(file, line);
}

}  // namespace vyn
}  // namespace zq
