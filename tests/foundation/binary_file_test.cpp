// BinaryFile: its mode table, what read, write and seek answer, setSize's two
// ways of resizing, sync, and the errors each raises.

#include "foundation/osdep/binary_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/osdep/os_exception.h"
#include "path_test_support.h"
#include "support/temp_root.h"

namespace {

using zq::vyn::WideString;
using zq::vyn::osdep::BinaryFile;
using zq::vyn::osdep::PosixError;

// The same path in both widths: BinaryFile takes 16-bit text, TempRoot takes narrow text. They
// must name one file, or the content checks would read something BinaryFile never touched.
const char16_t k_File[] = u"/c/zq-rt/system/data.bin";
const char k_FileNarrow[] = "/c/zq-rt/system/data.bin";

// What the replaced calls saw.
struct Seen {
    // Starts at -1 because O_RDONLY is 0 on the usual systems, so a zero here could pass for a
    // recorded read-only open.
    int openFlags = -1;
    mode_t openMode = 0;
    int closes = 0;
    int truncates = 0;
    int writes = 0;
    int fsyncs = 0;
    int fsyncDescriptor = -1;
} s_seen;

// Which calls fail, and how.
int s_truncateError = 0;
// Zero lets recordWrite go through to the host; any other value becomes errno and the call answers
// -1.
int s_writeError = 0;
int s_fsyncError = 0;

// Notes the arguments, then lets the host's open do the work, so the tests act on real files and
// real descriptors.
int recordOpen(const char* p, int flags, mode_t mode) {
    s_seen.openFlags = flags;
    s_seen.openMode = mode;
    return vks_test::hostSyscall<int (*)(const char*, int, mode_t)>("open")(p, flags, mode);
}

int recordClose(int fd) {
    ++s_seen.closes;
    return vks_test::hostSyscall<int (*)(int)>("close")(fd);
}

// Counts the call before deciding whether to refuse it, so a refused resize is counted too.
// recordWrite does the same.
int recordFtruncate(int fd, off_t length) {
    ++s_seen.truncates;
    if (s_truncateError != 0) {
        errno = s_truncateError;
        return -1;
    }
    return vks_test::hostSyscall<int (*)(int, off_t)>("ftruncate")(fd, length);
}

ssize_t recordWrite(int fd, const void* b, size_t n) {
    ++s_seen.writes;
    if (s_writeError != 0) {
        errno = s_writeError;
        return -1;
    }
    return vks_test::hostSyscall<ssize_t (*)(int, const void*, size_t)>("write")(fd, b, n);
}

// Unlike the other recorders this one never reaches the host: success is a plain 0, and only the
// descriptor and the count are kept.
int recordFsync(int fd) {
    ++s_seen.fsyncs;
    s_seen.fsyncDescriptor = fd;
    if (s_fsyncError != 0) {
        errno = s_fsyncError;
        return -1;
    }
    return 0;
}

class BinaryFileTest : public ::testing::Test {
protected:
    // The recorders are plain functions sharing file-wide state, so counts and planned failures
    // from an earlier test must be cleared before each one.
    void SetUp() override {
        s_seen = Seen();
        s_truncateError = s_writeError = s_fsyncError = 0;
        vks_test::replaceSyscall("open", recordOpen);
        vks_test::replaceSyscall("close", recordClose);
        vks_test::replaceSyscall("ftruncate", recordFtruncate);
        vks_test::replaceSyscall("write", recordWrite);
        vks_test::replaceSyscall("fsync", recordFsync);
    }

    // The errno of the PosixError that body raises, or -1.
    template <typename Body>
    static int errorOf(Body body) {
        // Catches PosixError alone; an exception of another type escapes and fails the test. The
        // -1 for "nothing raised" cannot be mistaken for a code, since errno values are positive.
        try {
            body();
        } catch (const PosixError& e) {
            return e.whatcode();
        }
        return -1;
    }

    // Seeking by 0 from the current place answers the offset without moving it.
    static int64_t position(BinaryFile& f) { return f.seek(0, SEEK_CUR); }

    vks_test::TempRoot m_root;
};

TEST_F(BinaryFileTest, ModeBitsBecomeOpenFlags) {
    // Most of the modes below lack Create, so the file has to exist beforehand.
    m_root.writeFile(k_FileNarrow, "");
    struct Case {
        uint32_t mode;
        // Read and Write together give O_WRONLY, not O_RDWR: ReadWrite is a value of its own, not
        // the union of the two. Mode 0 opens for reading, and the extra bits in the last case
        // change nothing.
        int flags;
    } cases[] = {
        {BinaryFile::Read, O_RDONLY},
        {BinaryFile::Write, O_WRONLY},
        {BinaryFile::ReadWrite, O_RDWR},
        {BinaryFile::Read | BinaryFile::Write, O_WRONLY},
        {28, O_CREAT | O_RDWR | O_TRUNC},
        {BinaryFile::Create | BinaryFile::Write, O_CREAT | O_WRONLY},
        {BinaryFile::Truncate | BinaryFile::Write, O_TRUNC | O_WRONLY},
        {0, O_RDONLY},
        {BinaryFile::Read | 32 | 0x100 | 0x80000000u, O_RDONLY},
    };
    for (const Case& c : cases) {
        { BinaryFile file(k_File, c.mode); }
        EXPECT_EQ(s_seen.openFlags, c.flags) << "mode " << c.mode;
        // The platform passes the permission bits on only with O_CREAT.
        if (c.flags & O_CREAT) {
            EXPECT_EQ(s_seen.openMode, 0666u) << "mode " << c.mode;
        }
    }
    // The inner braces end each file's life within its round, so nine cases must give nine closes.
    EXPECT_EQ(s_seen.closes, static_cast<int>(sizeof cases / sizeof cases[0]));
}

TEST_F(BinaryFileTest, CreatedFilesGetReadWriteForAllLessTheUmask) {
    // The umask can only be read by setting it, so the second call puts the old one straight back.
    // With a mask of 022 the file should come out as 0644.
    const mode_t mask = umask(022);
    umask(mask);
    { BinaryFile file(k_File, BinaryFile::Create | BinaryFile::Write); }
    struct stat info;
    ASSERT_EQ(stat(m_root.hostPath(k_FileNarrow).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST_F(BinaryFileTest, AFailingOpenRaisesPosixErrorForErrno) {
    try {
        BinaryFile file(k_File, BinaryFile::Read);
        FAIL() << "no exception";
    } catch (const PosixError& e) {
        // whatcode carries errno itself, while getErrorCode answers a number that differs from it.
        EXPECT_EQ(e.whatcode(), ENOENT);
        EXPECT_EQ(e.getErrorCode(), 7);
        EXPECT_STREQ(e.what(), strerror(ENOENT));
    }
    EXPECT_EQ(errorOf([] { BinaryFile f(u"/c/zq-rt/system", BinaryFile::Write); }), EISDIR);
    // A zero unit would let the system open /c/zq-rt/system/data.bin.
    m_root.writeFile(k_FileNarrow, "x");
    // The explicit length keeps the zero inside the text: 24 units of path, the zero and the 4 of
    // ".bak" make 29.
    EXPECT_EQ(errorOf([] {
                  BinaryFile f(WideString(u"/c/zq-rt/system/data.bin\0.bak", 29), BinaryFile::Read);
              }),
              EINVAL);
    // None of the failed opens yielded a descriptor, so a close here would be aimed at something
    // BinaryFile does not own.
    EXPECT_EQ(s_seen.closes, 0);
}

TEST_F(BinaryFileTest, ReadWriteAndSeekAnswerWhatTheSystemAnswers) {
    BinaryFile file(k_File, BinaryFile::Create | BinaryFile::ReadWrite);
    EXPECT_EQ(file.write("hello world", 11), 11);
    EXPECT_EQ(position(file), 11);
    EXPECT_EQ(file.seek(6, SEEK_SET), 6);
    char buffer[16] = {};
    // Five of the 11 bytes lie past offset 6, so a short count is a normal answer; the next read
    // answers 0 at the end of the file.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(file.seek(-5, SEEK_END), 6);
    EXPECT_EQ(file.seek(-2, SEEK_CUR), 4);
    // A failing seek, like the failing write below, answers -1 and leaves errno set. It does not
    // raise, as the constructor, setSize and sync do.
    EXPECT_EQ(file.seek(-1, SEEK_SET), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(file.seek(0, 12345), -1);

    BinaryFile readOnly(k_File, BinaryFile::Read);
    EXPECT_EQ(readOnly.write("x", 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(m_root.readFile(k_FileNarrow), "hello world");
}

TEST_F(BinaryFileTest, SetSizeGrowsByItsLastByteOrTruncates) {
    struct Case {
        const char* content;
        int64_t length;
        // Only a non-empty file that gets longer is grown by a write, as from 4 to 10. An empty
        // file, an equal length and a shorter one go through ftruncate.
        int truncates;  // 0: grown by writing the last byte
    } cases[] = {
        {"abcd", 10, 0}, {"abcd", 2, 1}, {"", 10, 1},
        {"abcd", 4, 1},  {"abcd", 0, 1}, {"abcd", 5, 0},
    };
    for (const Case& c : cases) {
        m_root.writeFile(k_FileNarrow, c.content);
        // SetUp clears the counts once per test, not per case.
        s_seen.truncates = s_seen.writes = 0;
        BinaryFile file(k_File, BinaryFile::ReadWrite);
        // A place other than the start or the usual end shows whether setSize puts the position
        // back. For the empty file it lies past the end, which seeking allows.
        ASSERT_EQ(file.seek(1, SEEK_SET), 1);
        file.setSize(c.length);
        EXPECT_EQ(position(file), 1) << c.content << " to " << c.length;
        EXPECT_EQ(s_seen.truncates, c.truncates) << c.content << " to " << c.length;
        // Exactly one of the two ways may be used, so the counts of writes and truncates add up to
        // 1.
        EXPECT_EQ(s_seen.writes, 1 - c.truncates) << c.content << " to " << c.length;

        std::string expected(c.content);
        // Cuts the text or pads it with zero bytes, which is what the file must then hold.
        expected.resize(static_cast<size_t>(c.length), '\0');
        EXPECT_EQ(m_root.readFile(k_FileNarrow), expected) << c.content << " to " << c.length;
    }
}

TEST_F(BinaryFileTest, SetSizeRaisesTheFailureAfterRestoringThePosition) {
    m_root.writeFile(k_FileNarrow, "abcd");
    BinaryFile file(k_File, BinaryFile::ReadWrite);
    file.seek(3, SEEK_SET);

    // Going from 4 bytes to 2 takes the ftruncate path; going to 100 below takes the write path.
    // Each failure must surface with its own errno, and only after the position is back at 3.
    s_truncateError = EFBIG;
    EXPECT_EQ(errorOf([&] { file.setSize(2); }), EFBIG);
    EXPECT_EQ(position(file), 3);
    s_truncateError = 0;

    s_writeError = ENOSPC;
    EXPECT_EQ(errorOf([&] { file.setSize(100); }), ENOSPC);
    EXPECT_EQ(position(file), 3);
    s_writeError = 0;

    EXPECT_EQ(errorOf([&] { file.setSize(-1); }), EINVAL);
    EXPECT_EQ(m_root.readFile(k_FileNarrow), "abcd");

    BinaryFile readOnly(k_File, BinaryFile::Read);
    // Which errno a read-only file gives is left open; it only has to raise PosixError.
    EXPECT_NE(errorOf([&] { readOnly.setSize(1); }), -1);
}

TEST_F(BinaryFileTest, SyncFlushesTheDescriptorAndRaisesItsFailure) {
    BinaryFile file(k_File, BinaryFile::Create | BinaryFile::Write);
    file.sync();
    EXPECT_EQ(s_seen.fsyncs, 1);
    // The recorded descriptor starts at -1, so this shows that sync passed on an open one.
    EXPECT_GE(s_seen.fsyncDescriptor, 0);
    s_fsyncError = EIO;
    EXPECT_EQ(errorOf([&] { file.sync(); }), EIO);
}

}  // namespace
