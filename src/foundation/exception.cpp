/*
 * Gives the exception family its texts, codes and destructors. Classes with a fixed text are
 * stamped out by one macro and answer with a string literal. Those that carry a detail build their
 * whole message in the constructor, so what() only hands out a stored pointer and can stay
 * noexcept. Building that message can itself run out of memory, and then std::bad_alloc leaves the
 * constructor before the intended exception exists.
 */
#include "foundation/exception.h"

namespace zq {
namespace vyn {
namespace exception {

namespace {

// Codes of the family: they stay inside the foundation and are never
// returned to the module's callers.
constexpr int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

constexpr const char k_AccessDeniedPrefix[] = "Access denied: ";
constexpr const char k_BoundExceededPrefix[] = "A request was made that would exceed the bounds: ";
constexpr const char k_OutOfRangePrefix[] = "Out of range: ";

// The prefix followed by the detail.  Running out of memory here raises
// std::bad_alloc in place of the exception being composed.
NarrowString compose(const char* prefix, const char* detail) {
    NarrowString message(prefix);
    message.append(detail);
    return message;
}

NarrowString compose(const char* prefix, const NarrowString& detail) {
    NarrowString message(prefix);
    message.append(detail);
    return message;
}

}  // namespace

// Defined once here for the extern declarations in the header. Each is passed as the detail of an
// exception, so it appears after that exception's prefix.
const char k_StringOffsetOutOfRange[] = "String offset out of range";
const char k_ResultingStringTooLarge[] = "Resulting string too large";

// The destructor is each class's first virtual function defined out of line, so GCC and Clang emit
// the class's vtable and type information with this definition.
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return "unspecified exception"; }
int32_t Exception::getErrorCode() const noexcept { return -1; }

// The text must be a literal or otherwise outlive the exception, since what() returns it without a
// copy.
#define VYN_DEFINE_PLAIN_EXCEPTION(Name, text, value)                 \
    Name::~Name() = default;                                          \
    const char* Name::what() const noexcept { return text; }          \
    int32_t Name::getErrorCode() const noexcept { return code(value); }

// The codes have their top bit set, so they read as negative numbers: 0x8ABC7014 comes back as
// -1967362028.
VYN_DEFINE_PLAIN_EXCEPTION(DeserializationError, "Failed to deserialize", 0x8ABC7014u)
VYN_DEFINE_PLAIN_EXCEPTION(BufferOverflow, "Buffer overflowed", 0x8ABC7017u)
VYN_DEFINE_PLAIN_EXCEPTION(InvalidArgument, "Invalid argument(s)", 0x8ABC700Fu)
VYN_DEFINE_PLAIN_EXCEPTION(FileReadFailed, "Read file operation failed", 0x8ABC7012u)
VYN_DEFINE_PLAIN_EXCEPTION(FileWriteFailed, "Write file operation failed", 0x8ABC7011u)
VYN_DEFINE_PLAIN_EXCEPTION(FileAlreadyExists, "File already exists", 0x8ABC701Bu)
VYN_DEFINE_PLAIN_EXCEPTION(NonexistentException, "The object does not exist", 0x8ABC700Au)
VYN_DEFINE_PLAIN_EXCEPTION(ObjectAlreadyExists, "Object already exists", 0x8ABC7009u)
VYN_DEFINE_PLAIN_EXCEPTION(BadGuidString, "Badly formatted Guid string.", 0x8ABC7032u)
VYN_DEFINE_PLAIN_EXCEPTION(InvalidSequence, "Invalid UTF8 encoding sequence", 0x8ABC7030u)
VYN_DEFINE_PLAIN_EXCEPTION(InvalidLocale, "Invalid locale", 0x8ABC7024u)

#undef VYN_DEFINE_PLAIN_EXCEPTION

AccessDenied::AccessDenied(const char* file, int32_t line, const WCHAR* path)
    : Exception(file, line), message(compose(k_AccessDeniedPrefix, NarrowString(path))) {}

AccessDenied::AccessDenied(const char* file, int32_t line, const WideString& path)
    : Exception(file, line), message(compose(k_AccessDeniedPrefix, NarrowString(path))) {}

AccessDenied::~AccessDenied() = default;
// The pointer belongs to this exception object, so a handler that needs the text for longer must
// copy it.
const char* AccessDenied::what() const noexcept { return message.c_str(); }
int32_t AccessDenied::getErrorCode() const noexcept { return code(0x8ABC7019u); }

// There is no what() of its own here, so an object of this base class would answer the text
// inherited from Exception.
BoundExceeded::~BoundExceeded() = default;
int32_t BoundExceeded::getErrorCode() const noexcept { return code(0x8ABC7007u); }

OutOfRange::~OutOfRange() = default;
// The same value as BoundExceeded, so only the class tells the two apart.
int32_t OutOfRange::getErrorCode() const noexcept { return code(0x8ABC7007u); }

BoundExceeded2::BoundExceeded2(const char* file, int32_t line, const char* detail)
    : BoundExceeded(file, line), message(compose(k_BoundExceededPrefix, detail)) {}
BoundExceeded2::~BoundExceeded2() = default;
const char* BoundExceeded2::what() const noexcept { return message.c_str(); }

OutOfRange2::OutOfRange2(const char* file, int32_t line, const char* detail)
    : OutOfRange(file, line), message(compose(k_OutOfRangePrefix, detail)) {}
OutOfRange2::~OutOfRange2() = default;
const char* OutOfRange2::what() const noexcept { return message.c_str(); }

// Derives from std::bad_alloc and not from Exception, so a handler for the family does not catch
// it. Its text is a literal, because composing one would need the heap that has just run out.
OutOfMemory::~OutOfMemory() = default;
const char* OutOfMemory::what() const noexcept { return "bad allocation"; }

}  // namespace exception
}  // namespace vyn
}  // namespace zq
