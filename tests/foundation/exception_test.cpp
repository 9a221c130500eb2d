// The exception family: texts, codes, source positions and which handler
// catches what.

#include "foundation/exception.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "failing_heap.h"
#include "foundation/osdep/os_exception.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_fs.h"

namespace {

using namespace zq::vyn;
using namespace zq::vyn::exception;
using zq::vyn::osdep::OSException;
using zq::vyn::osdep::PosixError;

// Holding the throw in a function lets the table be built without raising anything; the loop then
// calls it inside its own try block.
struct FamilyCase {
    const char* name;
    std::function<void()> raise;
    const char* what;
    uint32_t code;
};

TEST(ExceptionFamily, EveryClassHasItsTextAndCode) {
    // The classes ending in 2 join their base's text, a colon and the detail they are given. The
    // number passed to OSException does not become its code: with 5 it still answers 42.
    const FamilyCase cases[] = {
        {"Exception", [] { throw Exception(); }, "unspecified exception", 0xFFFFFFFFu},
        {"DeserializationError", [] { VYN_RAISE(DeserializationError); }, "Failed to deserialize",
         0x8ABC7014u},
        {"BufferOverflow", [] { VYN_RAISE(BufferOverflow); }, "Buffer overflowed", 0x8ABC7017u},
        {"AccessDenied", [] { VYN_RAISE(AccessDenied, u"/c/x"); }, "Access denied: /c/x",
         0x8ABC7019u},
        {"InvalidArgument", [] { VYN_RAISE(InvalidArgument); }, "Invalid argument(s)", 0x8ABC700Fu},
        {"FileReadFailed", [] { VYN_RAISE(FileReadFailed); }, "Read file operation failed",
         0x8ABC7012u},
        {"FileWriteFailed", [] { VYN_RAISE(FileWriteFailed); }, "Write file operation failed",
         0x8ABC7011u},
        {"FileAlreadyExists", [] { VYN_RAISE(FileAlreadyExists); }, "File already exists",
         0x8ABC701Bu},
        {"NonexistentException", [] { VYN_RAISE(NonexistentException); },
         "The object does not exist", 0x8ABC700Au},
        {"ObjectAlreadyExists", [] { VYN_RAISE(ObjectAlreadyExists); }, "Object already exists",
         0x8ABC7009u},
        {"BoundExceeded2", [] { VYN_RAISE(BoundExceeded2, k_ResultingStringTooLarge); },
         "A request was made that would exceed the bounds: Resulting string too large",
         0x8ABC7007u},
        {"OutOfRange2", [] { VYN_RAISE(OutOfRange2, k_StringOffsetOutOfRange); },
         "Out of range: String offset out of range", 0x8ABC7007u},
        {"BadGuidString", [] { VYN_RAISE(BadGuidString); }, "Badly formatted Guid string.",
         0x8ABC7032u},
        {"InvalidSequence", [] { VYN_RAISE(InvalidSequence); }, "Invalid UTF8 encoding sequence",
         0x8ABC7030u},
        {"InvalidLocale", [] { VYN_RAISE(InvalidLocale); }, "Invalid locale", 0x8ABC7024u},
        {"OSException", [] { throw OSException(); }, "Unknown error", 42},
        {"OSException(message, code)", [] { throw OSException("disk on fire", 5); },
         "disk on fire", 42},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            // Adds a failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            // Caught as the base class, so this also shows that each class in the table derives
            // from Exception and that what() answers for the object actually thrown.
            EXPECT_STREQ(e.what(), c.what);
            // Compared as unsigned because the expected codes have their top bit set; Exception's
            // 0xFFFFFFFF, for instance, is -1 as a signed 32-bit number.
            EXPECT_EQ(static_cast<uint32_t>(e.getErrorCode()), c.code);
        }
    }
}

TEST(ExceptionFamily, RecordsWhereItWasRaised) {
    // The raise must stay exactly two lines below this one; a line added or removed in between
    // breaks the comparison.
    const int32_t line = __LINE__ + 2;
    try {
        VYN_RAISE(InvalidArgument);
    } catch (const Exception& e) {
        EXPECT_EQ(e.getLine(), line);
        ASSERT_NE(e.getFile(), nullptr);
        // Looks for the file's name within the text, since the recorded path may carry directories
        // that depend on the build.
        EXPECT_NE(strstr(e.getFile(), "exception_test.cpp"), nullptr);
    }

    const Exception bare;
    EXPECT_EQ(bare.getLine(), 0);
    EXPECT_EQ(bare.getFile(), nullptr);

    const OSException os("x", 3);
    EXPECT_EQ(os.getLine(), 0);
    EXPECT_EQ(os.getFile(), nullptr);
}

TEST(ExceptionFamily, HandlersOfABaseCatchItsDerivedClasses) {
    // EXPECT_THROW takes a handler of the named type, so it passes for a derived class just as a
    // real catch clause would.
    EXPECT_THROW(throw PosixError("x", 13), OSException);
    EXPECT_THROW(throw PosixError("x", 13), Exception);
    EXPECT_THROW(VYN_RAISE(OutOfRange2, "d"), OutOfRange);
    EXPECT_THROW(VYN_RAISE(BoundExceeded2, "d"), BoundExceeded);
    EXPECT_THROW(VYN_RAISE(BadGuidString), std::exception);
    // Running out of memory is caught as the standard bad_alloc, so code that handles only the
    // standard type still sees it.
    EXPECT_THROW(throw OutOfMemory(), std::bad_alloc);
    EXPECT_STREQ(OutOfMemory().what(), "bad allocation");

    // The two bases share one code.
    EXPECT_EQ(BoundExceeded().getErrorCode(), OutOfRange().getErrorCode());
}

TEST(PosixError, CodeDependsOnTheErrorNumber) {
    // Of the numbers tried, 0 and 2 have codes of their own, 0 and 7; 13 and -1 share 42.
    // whatcode() keeps the raw number, so the two errors behind 42 can still be told apart.
    const struct {
        int32_t number;
        int32_t code;
    } cases[] = {{0, 0}, {2, 7}, {13, 42}, {-1, 42}};
    for (const auto& c : cases) {
        const PosixError e("failed", c.number);
        EXPECT_EQ(e.getErrorCode(), c.code) << c.number;
        EXPECT_EQ(e.whatcode(), c.number);
        EXPECT_STREQ(e.what(), "failed");
    }
    const OSException os;
    EXPECT_EQ(os.whatcode(), 0);
    EXPECT_EQ(os.getErrorCode(), 42);
    EXPECT_EQ(PosixError(NarrowString("held"), 9).whatcode(), 9);
}

TEST(PosixError, DefaultTakesErrnoAndItsText) {
    vks_test::TempRoot root;
    // The temporary root holds no such file, so the open fails and leaves ENOENT, which is 2, in
    // errno.
    const int fd = zqrtOpen("/c/zq-rt/system/missing.file", O_RDONLY);
    ASSERT_EQ(fd, -1);
    // Reads errno as it is built, so no call that changes errno may come between the failing open
    // and this line.
    const PosixError e;
    EXPECT_EQ(e.whatcode(), 2);
    EXPECT_EQ(e.getErrorCode(), 7);
    EXPECT_STREQ(e.what(), strerror(2));
}

TEST(AccessDenied, NarrowsThePath) {
    // 0x00E9 fits in one byte and is kept as \xE9; 0x20AC does not fit and becomes a question
    // mark.
    const WCHAR path[] = {u'/', u'c', u'/', 0x00E9, 0x20AC, 0};
    const AccessDenied e(VYN_SOURCE_FILE, 1, path);
    EXPECT_STREQ(e.what(), "Access denied: /c/\xE9?");
    EXPECT_STREQ(AccessDenied(VYN_SOURCE_FILE, 1, WideString(u"/c/y")).what(),
                 "Access denied: /c/y");
    // The cast chooses the pointer overload; a null path is accepted and leaves the text after the
    // colon empty.
    EXPECT_STREQ(AccessDenied(VYN_SOURCE_FILE, 1, static_cast<const WCHAR*>(nullptr)).what(),
                 "Access denied: ");
}

TEST(ExceptionFamily, CopiesOwnTheirMessages) {
    // Made on the heap so that it can be destroyed before the copy is read; a copy that shared its
    // message would then point at freed memory.
    OutOfRange2* original = new OutOfRange2(VYN_SOURCE_FILE, 1, "detail");
    const OutOfRange2 copy(*original);
    delete original;
    EXPECT_STREQ(copy.what(), "Out of range: detail");
}

TEST(ExceptionFamily, ComposingWithoutMemoryRaisesBadAlloc) {
    // A limit of 0 bytes refuses every request of one byte or more made through the allocation
    // table, until heap goes out of scope and restores it.
    vks_test::FailingHeap heap(0);
    // The exception being built cannot store its message, so bad_alloc leaves its constructor in
    // its place, and callers must expect that type too.
    EXPECT_THROW(OutOfRange2(VYN_SOURCE_FILE, 1, "detail"), std::bad_alloc);
    EXPECT_THROW(AccessDenied(VYN_SOURCE_FILE, 1, u"/c/x"), std::bad_alloc);
    EXPECT_THROW(PosixError("x", 1), std::bad_alloc);
}

}  // namespace
