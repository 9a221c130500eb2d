// The foundation's exception family.  Every foundation operation that fails
// raises one of these (or one of the standard library's own exceptions); the
// exported frame and the few handlers inside the module choose what to do by
// class, never by getErrorCode().  Exceptions are raised by value and caught
// by reference.
//
// Every class except the operating-system ones records the source file and
// line of the place that raised it; VYN_RAISE fills them in.  The file name
// is a string literal, so it outlives the exception.
#ifndef VKSUTILS_FOUNDATION_EXCEPTION_H
#define VKSUTILS_FOUNDATION_EXCEPTION_H

#include <stdint.h>

#include <exception>
#include <new>

#include "foundation/source_position.h"
#include "foundation/string_base.h"

// Raises a family exception from the place that writes it:
// VYN_RAISE(InvalidArgument) or VYN_RAISE(OutOfRange2, "detail").
#define VYN_RAISE(Type, ...) throw Type(VYN_SOURCE_FILE, __LINE__, ##__VA_ARGS__)

namespace zq {
namespace vyn {
namespace exception {

class Exception : public std::exception {
public:
    explicit Exception(const char* file = nullptr, int32_t line = 0) noexcept
        : line(line), file(file) {}
    ~Exception() override;

    // "unspecified exception"; the derived classes give their own texts.
    const char* what() const noexcept override;
    // -1 here; each class of the family has its own code.
    virtual int32_t getErrorCode() const noexcept;

    int32_t getLine() const noexcept { return line; }
    const char* getFile() const noexcept { return file; }

private:
    int32_t line;
    const char* file;  // may be null
};

// The classes that add nothing but their text and code.  Name is a class's
// name, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VYN_DECLARE_PLAIN_EXCEPTION(Name)                                    \
    class Name : public Exception {                                          \
    public:                                                                  \
        explicit Name(const char* file = nullptr, int32_t line = 0) noexcept \
            : Exception(file, line) {}                                       \
        ~Name() override;                                                    \
        const char* what() const noexcept override;                          \
        int32_t getErrorCode() const noexcept override;                      \
    }
// NOLINTEND(bugprone-macro-parentheses)

VYN_DECLARE_PLAIN_EXCEPTION(DeserializationError);
VYN_DECLARE_PLAIN_EXCEPTION(BufferOverflow);
VYN_DECLARE_PLAIN_EXCEPTION(InvalidArgument);
VYN_DECLARE_PLAIN_EXCEPTION(FileReadFailed);
VYN_DECLARE_PLAIN_EXCEPTION(FileWriteFailed);
VYN_DECLARE_PLAIN_EXCEPTION(FileAlreadyExists);
VYN_DECLARE_PLAIN_EXCEPTION(NonexistentException);
VYN_DECLARE_PLAIN_EXCEPTION(ObjectAlreadyExists);
VYN_DECLARE_PLAIN_EXCEPTION(BadGuidString);
VYN_DECLARE_PLAIN_EXCEPTION(InvalidSequence);
VYN_DECLARE_PLAIN_EXCEPTION(InvalidLocale);

#undef VYN_DECLARE_PLAIN_EXCEPTION

// "Access denied: " followed by the path, narrowed (every unit above 0xFF
// becomes "?").
class AccessDenied : public Exception {
public:
    AccessDenied(const char* file, int32_t line, const WCHAR* path);
    AccessDenied(const char* file, int32_t line, const WideString& path);
    ~AccessDenied() override;
    const char* what() const noexcept override;
    int32_t getErrorCode() const noexcept override;

private:
    NarrowString message;
};

// Bases only: the classes raised are BoundExceeded2 and OutOfRange2.  Both
// bases answer the same code.
class BoundExceeded : public Exception {
public:
    explicit BoundExceeded(const char* file = nullptr, int32_t line = 0) noexcept
        : Exception(file, line) {}
    ~BoundExceeded() override;
    int32_t getErrorCode() const noexcept override;
};

class OutOfRange : public Exception {
public:
    explicit OutOfRange(const char* file = nullptr, int32_t line = 0) noexcept
        : Exception(file, line) {}
    ~OutOfRange() override;
    int32_t getErrorCode() const noexcept override;
};

// "A request was made that would exceed the bounds: " followed by the detail.
class BoundExceeded2 : public BoundExceeded {
public:
    BoundExceeded2(const char* file, int32_t line, const char* detail);
    ~BoundExceeded2() override;
    const char* what() const noexcept override;

private:
    NarrowString message;
};

// "Out of range: " followed by the detail.
class OutOfRange2 : public OutOfRange {
public:
    OutOfRange2(const char* file, int32_t line, const char* detail);
    ~OutOfRange2() override;
    const char* what() const noexcept override;

private:
    NarrowString message;
};

// The module's own std::bad_alloc, raised where the foundation itself finds
// the heap exhausted.  Handlers catch std::bad_alloc.
class OutOfMemory : public std::bad_alloc {
public:
    OutOfMemory() noexcept = default;
    ~OutOfMemory() override;
    const char* what() const noexcept override;  // "bad allocation"
};

// The details string operations give to their exceptions.
extern const char k_StringOffsetOutOfRange[];   // "String offset out of range"
extern const char k_ResultingStringTooLarge[];  // "Resulting string too large"

}  // namespace exception
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_EXCEPTION_H
