// The path operations on the file system, under a temporary root: what they
// see, make, copy, move and remove, and what they raise.

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "path_test_support.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace path = zq::vyn::osdep::path;
using namespace zq::vyn::exception;
using zq::vyn::WideString;
using zq::vyn::osdep::PosixError;
using zq::vyn::osdep::Timestamp128;

// Runs the path functions against a temporary tree and checks the outcome from the host side. A
// test passes board paths such as "/c/zq-rt/system" to the path functions, while m_root maps the
// same names to host paths for setting up and looking at results. Failures that a real disk will
// not give on demand come from replaceSyscall, which swaps one system call for a function without
// captures. Such functions keep their records in s_made, s_opened and s_closed, which outlive a
// test, so the tests that read them reset them first. The last test needs no tree and compares
// Timestamp128 values alone.
constexpr char k_Sys[] = "/c/zq-rt/system";

class PathFiles : public ::testing::Test {
protected:
    static WideString wide(const std::string& s) { return WideString(s.c_str()); }
    // Asks the host through std::filesystem, so a check on makeDirectory does not rest on
    // path::isDirectory.
    bool hostIsDirectory(const std::string& target) const {
        return fs::is_directory(m_root.hostPath(target));
    }

    // Googletest builds a new fixture for each test, so each one starts with its own root. The
    // tests count on /c/zq-rt/system being there from the start.
    vks_test::TempRoot m_root;
};

TEST_F(PathFiles, TestsSeeOnlyAbsolutePathsUnderTheRoot) {
    m_root.writeFile("/c/zq-rt/system/a.vkr", "x");
    struct Case {
        const char* path;
        bool directory;
        bool file;
    } cases[] = {
        {"/c/zq-rt/system", true, false},
        {"/c/zq-rt/system/", true, false},
        {"/c/zq-rt/system/a.vkr", false, true},
        {"/c/zq-rt/system/missing", false, false},
        {"/", true, false},
    };
    // The trailing slash in the second case must not change the answer, and a missing name answers
    // false to both questions instead of raising.
    for (const Case& c : cases) {
        EXPECT_EQ(path::isDirectory(wide(c.path)), c.directory) << c.path;
        EXPECT_EQ(path::isDirectory(wide(c.path).c_str()), c.directory) << c.path;
        EXPECT_EQ(path::isFile(wide(c.path)), c.file) << c.path;
    }
    // The host's own name of the system directory means nothing on the board.
    EXPECT_FALSE(path::isDirectory(wide(m_root.hostPath(k_Sys))));
    // The cast picks the pointer overload, for which null is simply no directory.
    EXPECT_FALSE(path::isDirectory(static_cast<const WCHAR*>(nullptr)));

    // A relative name is no directory even where it names one, and isFile
    // refuses it.
    const fs::path saved = fs::current_path();
    // From here "c/zq-rt/system" names a real directory for the host, so the false below comes
    // from the missing leading slash and not from a missing entry.
    fs::current_path(m_root.hostRoot());
    EXPECT_FALSE(path::isDirectory(WideString(u"c/zq-rt/system")));
    EXPECT_THROW(path::isFile(WideString(u"c/zq-rt/system/a.vkr")), InvalidArgument);
    // The working directory belongs to the whole process, so it has to be put back for the tests
    // that follow.
    fs::current_path(saved);

    // A zero unit inside would make the system see /c/zq-rt/system.
    const WideString withZero(u"/c/zq-rt/system\0/x", 18);
    // The length of 18 covers 15 units of "/c/zq-rt/system", the zero and "/x". Read as a C
    // string, the path would end at the zero and name an existing directory.
    EXPECT_FALSE(path::isDirectory(withZero));
    EXPECT_FALSE(path::isFile(withZero));
}

TEST_F(PathFiles, MakeDirectoryTellsWhatWasInTheWay) {
    path::makeDirectory(u"/c/zq-rt/system/new");
    EXPECT_TRUE(hostIsDirectory("/c/zq-rt/system/new"));
    EXPECT_THROW(path::makeDirectory(u"/c/zq-rt/system/new"), ObjectAlreadyExists);

    try {
        // The parent is what is missing here, and that is told apart from an existing target:
        // AccessDenied, with the board path and not the host path in its text.
        path::makeDirectory(u"/c/missing/new");
        FAIL() << "no exception";
    } catch (const AccessDenied& e) {
        EXPECT_STREQ(e.what(), "Access denied: /c/missing/new");
    }

    // Any other refusal counts as something in the way too.
    vks_test::replaceSyscall(
        "mkdir", +[](const char*, mode_t) -> int {
            // The replacement must set errno itself, as the real call does. EACCES ends as
            // ObjectAlreadyExists, so callers cannot take that exception as proof that the name
            // exists.
            errno = EACCES;
            return -1;
        });
    EXPECT_THROW(path::makeDirectory(u"/c/zq-rt/system/other"), ObjectAlreadyExists);
    // The makeDirectory call at the end of this test has to reach the real mkdir again.
    zqrtResetSyscalls();

    EXPECT_THROW(path::makeDirectory(static_cast<const WCHAR*>(nullptr)), InvalidArgument);
    EXPECT_THROW(path::makeDirectory(WideString(u"/c/zq-rt/system/x\0y", 19)), InvalidArgument);
    // The 19 units above hold a zero after "x". Had the name been cut there, this directory would
    // now exist.
    EXPECT_FALSE(m_root.exists("/c/zq-rt/system/x"));

    // A unit above 0xFF reaches the file system as "?".
    path::makeDirectory(u"/c/zq-rt/system/\u4e2d");
    EXPECT_TRUE(hostIsDirectory("/c/zq-rt/system/?"));
}

TEST_F(PathFiles, MakeDirectoriesMakesEveryMissingDirectoryBeforeTheLastSlash) {
    // The text after the last slash counts as a file name: /c/a and /c/a/b are made, "file" is
    // not.
    path::makeDirectories(u"/c/a/b/file");
    EXPECT_TRUE(hostIsDirectory("/c/a/b"));
    EXPECT_FALSE(m_root.exists("/c/a/b/file"));

    // Nothing follows the last slash here, so y is a directory to make as well.
    path::makeDirectories(u"/c/x/y/");
    EXPECT_TRUE(hostIsDirectory("/c/x/y"));
    path::makeDirectories(u"/c/x/y/");  // all there: nothing to do

    EXPECT_THROW(path::makeDirectories(u"c/a/b"), InvalidArgument);
    EXPECT_THROW(path::makeDirectories(u""), InvalidArgument);
    EXPECT_THROW(path::makeDirectories(static_cast<const WCHAR*>(nullptr)), InvalidArgument);

    // A file in the way: mkdir's EEXIST comes through.
    m_root.writeFile("/c/zq-rt/system/a.vkr", "x");
    // The chain reaches a.vkr before "sub". It is no directory, so mkdir is tried on it and fails.
    EXPECT_THROW(path::makeDirectories(u"/c/zq-rt/system/a.vkr/sub/f"), ObjectAlreadyExists);
}

// The directories made, as the system saw them, with stat answering from
// them alone: a device prefix, which the root does not map, never reaches the
// host's real file system.
std::vector<std::string> s_made;

// Only records the path and claims success, so the order and exact spelling of the calls can be
// compared afterwards.
int fakeMkdir(const char* hostPath, mode_t) {
    s_made.push_back(hostPath);
    return 0;
}

// Finds a directory only if fakeMkdir has recorded it, and otherwise fails with ENOENT. Trailing
// slashes are dropped before comparing, so "host:/a/" finds "host:/a", while a lone "/" stays as
// it is.
int fakeStat(const char* hostPath, struct stat* info) {
    std::string p(hostPath);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    for (const std::string& made : s_made) {
        if (made == p) {
            memset(info, 0, sizeof *info);
            // The directory bit makes this a directory to the caller; the other fields stay zero
            // from the memset.
            info->st_mode = S_IFDIR | 0755;
            return 0;
        }
    }
    errno = ENOENT;
    return -1;
}

TEST_F(PathFiles, MakeDirectoriesTakesADevicePrefixForNoDirectory) {
    s_made.clear();
    vks_test::replaceSyscall("mkdir", fakeMkdir);
    vks_test::replaceSyscall("stat", fakeStat);
    path::makeDirectories(u"host:/a/b");
    // "host:" alone is never passed to mkdir, and "b" is left out as the text after the last
    // slash. The path arrives without the root in front.
    EXPECT_EQ(s_made, std::vector<std::string>{"host:/a"});

    s_made.clear();
    path::makeDirectories(u"/c//a/b/f");
    const std::string r = m_root.hostRoot();
    // Even /c is made, since fakeStat knows nothing of the real tree. The doubled slash in "/c//a"
    // adds no entry of its own and does not show up in the later paths.
    EXPECT_EQ(s_made, (std::vector<std::string>{r + "/c", r + "/c/a", r + "/c/a/b"}));
}

TEST_F(PathFiles, MakeDirectoriesLeavesAPartChainWhenOneFails) {
    vks_test::replaceSyscall(
        "mkdir", +[](const char* hostPath, mode_t mode) -> int {
            const std::string p(hostPath);
            // Fails just for a path that ends in "/b"; the size test keeps the subtraction from
            // wrapping on a shorter one. Other paths go on to the host's mkdir.
            if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/b") == 0) {
                errno = ENOSPC;
                return -1;
            }
            return vks_test::hostSyscall<int (*)(const char*, mode_t)>("mkdir")(hostPath, mode);
        });
    // /c/a succeeds, then /c/a/b fails and ends the walk. ENOSPC is reported as
    // ObjectAlreadyExists too, and /c/a is not taken back, so a caller may find part of the chain
    // after an exception.
    EXPECT_THROW(path::makeDirectories(u"/c/a/b/c/f"), ObjectAlreadyExists);
    EXPECT_TRUE(hostIsDirectory("/c/a"));
    EXPECT_FALSE(m_root.exists("/c/a/b"));
}

TEST_F(PathFiles, RemoveDirectoryWantsAnEmptyDirectory) {
    fs::create_directories(m_root.hostPath("/c/zq-rt/system/empty"));
    path::removeDirectory(u"/c/zq-rt/system/empty");
    EXPECT_FALSE(m_root.exists("/c/zq-rt/system/empty"));

    // Writing the file also creates its directory "full", which makes it a directory with
    // something in it.
    m_root.writeFile("/c/zq-rt/system/full/a.vkr", "x");
    try {
        path::removeDirectory(u"/c/zq-rt/system/full");
        FAIL() << "no exception";
    } catch (const AccessDenied& e) {
        EXPECT_STREQ(e.what(), "Access denied: /c/zq-rt/system/full");
    }
    EXPECT_TRUE(m_root.exists("/c/zq-rt/system/full/a.vkr"));

    // A missing name, a plain file and a relative path get the same answer. The relative one is
    // not an InvalidArgument here, unlike in removeFile; only null is.
    for (const char16_t* notADirectory :
         {u"/c/zq-rt/system/missing", u"/c/zq-rt/system/full/a.vkr", u"c/zq-rt/system/full"}) {
        EXPECT_THROW(path::removeDirectory(notADirectory), NonexistentException);
    }
    EXPECT_THROW(path::removeDirectory(static_cast<const WCHAR*>(nullptr)), InvalidArgument);
}

TEST_F(PathFiles, RemoveFileUnlinksAbsolutePaths) {
    m_root.writeFile("/c/zq-rt/system/a.vkr", "x");
    path::removeFile(WideString(u"/c/zq-rt/system/a.vkr"));
    EXPECT_FALSE(m_root.exists("/c/zq-rt/system/a.vkr"));

    // The first call has removed the file, so the second meets ENOENT. It comes through as
    // PosixError with the system's own text, without the path.
    try {
        path::removeFile(WideString(u"/c/zq-rt/system/a.vkr"));
        FAIL() << "no exception";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.whatcode(), ENOENT);
        EXPECT_STREQ(e.what(), strerror(ENOENT));
    }
    EXPECT_THROW(path::removeFile(WideString(u"a.vkr")), InvalidArgument);
    EXPECT_THROW(path::removeFile(WideString(u"/c/zq-rt/system/a\0.vkr", 22)), InvalidArgument);
}

TEST_F(PathFiles, MoveFileReplacesTheDestinationInOneStep) {
    m_root.writeFile("/c/zq-rt/system/a.vkr", "new");
    m_root.writeFile("/c/zq-rt/system/b.vkr", "old");
    // The destination already exists, and there is no overwrite flag as in copyFile: its old
    // content is lost without a warning.
    path::moveFile(u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/b.vkr");
    EXPECT_FALSE(m_root.exists("/c/zq-rt/system/a.vkr"));
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/b.vkr"), "new");

    path::moveFile(u"/c/zq-rt/system/b.vkr", u"/c/zq-rt/system/c.vkr");
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/c.vkr"), "new");

    // A move that fails keeps the destination.
    try {
        path::moveFile(u"/c/zq-rt/system/missing.vkr", u"/c/zq-rt/system/c.vkr");
        FAIL() << "no exception";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.whatcode(), ENOENT);
    }
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/c.vkr"), "new");

    // Either side being relative is refused, and the source is still there afterwards.
    EXPECT_THROW(path::moveFile(u"c.vkr", u"/c/zq-rt/system/d.vkr"), InvalidArgument);
    EXPECT_THROW(path::moveFile(u"/c/zq-rt/system/c.vkr", u"d.vkr"), InvalidArgument);
    EXPECT_TRUE(m_root.exists("/c/zq-rt/system/c.vkr"));
}

// Opens and closes, so that a test can tell every descriptor was closed.
int s_opened = 0;
// Kept at namespace scope because the replacements below are plain function pointers and cannot
// capture.
int s_closed = 0;

// Sets both counters to zero and wraps the two calls, still passing them on to the host. Only
// opens that succeed are counted, but every close is, so equal totals mean that each descriptor
// got its close.
void countOpensAndCloses() {
    s_opened = 0;
    s_closed = 0;
    vks_test::replaceSyscall(
        "open", +[](const char* p, int flags, mode_t mode) -> int {
            const int fd =
                vks_test::hostSyscall<int (*)(const char*, int, mode_t)>("open")(p, flags, mode);
            if (fd >= 0) ++s_opened;
            return fd;
        });
    vks_test::replaceSyscall(
        "close", +[](int fd) -> int {
            ++s_closed;
            return vks_test::hostSyscall<int (*)(int)>("close")(fd);
        });
}

TEST_F(PathFiles, CopyFileCopiesEveryByteAndClosesBoth) {
    std::string content;
    // The values run through all 256 bytes, since 7 is odd, and start with a zero byte. A copy
    // that treated the content as text would stop at once.
    for (int i = 0; i < 10000; ++i) content += static_cast<char>(i * 7);
    m_root.writeFile("/c/zq-rt/system/a.vkr", content);
    countOpensAndCloses();
    path::copyFile(u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/b.vkr", false);
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/b.vkr"), content);
    EXPECT_EQ(s_opened, 2);
    EXPECT_EQ(s_closed, 2);

    // An existing file stays unless overwrite is set; then it is truncated.
    m_root.writeFile("/c/zq-rt/system/a.vkr", "short");
    EXPECT_THROW(path::copyFile(u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/b.vkr", false),
                 FileAlreadyExists);
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/b.vkr"), content);
    // The new content is 5 bytes against 10000 before, so any missing truncation would leave a
    // long tail of old bytes.
    path::copyFile(u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/b.vkr", true);
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/b.vkr"), "short");
    // Covers the refused copy as well, which must not leave its source open.
    EXPECT_EQ(s_opened, s_closed);

    m_root.writeFile("/c/zq-rt/system/empty.vkr", "");
    path::copyFile(u"/c/zq-rt/system/empty.vkr", u"/c/zq-rt/system/e.vkr", false);
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/e.vkr"), "");
}

TEST_F(PathFiles, CopyFileRefusesBadArgumentsAndAMissingSource) {
    m_root.writeFile("/c/zq-rt/system/a.vkr", "x");
    EXPECT_THROW(path::copyFile(u"a.vkr", u"/c/zq-rt/system/b.vkr", false), InvalidArgument);
    EXPECT_THROW(path::copyFile(u"/c/zq-rt/system/a.vkr", u"b.vkr", true), InvalidArgument);
    try {
        path::copyFile(u"/c/zq-rt/system/missing", u"/c/zq-rt/system/b.vkr", false);
        FAIL() << "no exception";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.whatcode(), ENOENT);
    }
    // The failed copy leaves no empty destination behind, so the source has to be opened first.
    EXPECT_FALSE(m_root.exists("/c/zq-rt/system/b.vkr"));
}

TEST_F(PathFiles, CopyFileOntoItselfKeepsTheFile) {
    m_root.writeFile("/c/zq-rt/system/a.vkr", "keep me");
    fs::create_hard_link(m_root.hostPath("/c/zq-rt/system/a.vkr"),
                         m_root.hostPath("/c/zq-rt/system/link.vkr"));
    // The three names reach one file: the same text, another spelling and a hard link. Comparing
    // the paths as text would catch only the first, and truncating the destination through the
    // others would empty the source.
    for (const char16_t* alias :
         {u"/c/zq-rt/system/a.vkr", u"/c/zq-rt//system/./a.vkr", u"/c/zq-rt/system/link.vkr"}) {
        path::copyFile(u"/c/zq-rt/system/a.vkr", alias, true);
        EXPECT_EQ(m_root.readFile("/c/zq-rt/system/a.vkr"), "keep me");
        // Without overwrite the same file is just an existing destination, and the usual refusal
        // applies.
        EXPECT_THROW(path::copyFile(u"/c/zq-rt/system/a.vkr", alias, false), FileAlreadyExists);
    }
}

TEST_F(PathFiles, CopyFileReportsFailedReadsAndShortWrites) {
    m_root.writeFile("/c/zq-rt/system/a.vkr", std::string(9000, 'a'));
    countOpensAndCloses();
    vks_test::replaceSyscall(
        "read", +[](int, void*, size_t) -> ssize_t {
            errno = EIO;
            return -1;
        });
    EXPECT_THROW(path::copyFile(u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/b.vkr", false),
                 FileReadFailed);
    // Both files were open when the first read failed, so the exception has to pass through the
    // closing of both.
    EXPECT_EQ(s_opened, 2);
    EXPECT_EQ(s_closed, 2);

    // The disk fills half way through the second block.
    zqrtSetSyscall("read", nullptr);
    vks_test::replaceSyscall(
        "write", +[](int fd, const void* b, size_t n) -> ssize_t {
            // Static, so that the count lasts from call to call. With 5000 bytes already written,
            // a request for 4096 gets 1000 and later ones get 0. The sum never passes 6000, so the
            // subtraction cannot wrap.
            static size_t s_written = 0;
            const size_t room = 6000 - s_written;
            const size_t now = n < room ? n : room;
            s_written += now;
            return vks_test::hostSyscall<ssize_t (*)(int, const void*, size_t)>("write")(fd, b,
                                                                                         now);
        });
    // Whether the copy gives up at the short count or tries again and gets 0, it must end in this
    // exception.
    EXPECT_THROW(path::copyFile(u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/c.vkr", false),
                 FileWriteFailed);
    // Two more of each than after the first failure: the counting wrappers stayed in place when
    // read alone was put back.
    EXPECT_EQ(s_opened, 4);
    EXPECT_EQ(s_closed, 4);
}

// Sets a file's modification time on the host, in seconds since 1970.
void setModificationTime(const std::string& hostPath, int64_t seconds) {
    // Entry 0 is the access time and entry 1 the modification time; utimensat takes both, so they
    // get the same value.
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << strerror(errno);
}

TEST_F(PathFiles, LastWriteTimeCountsWholeSecondsSince1904) {
    const std::string file = "/c/zq-rt/system/a.vkr";
    m_root.writeFile(file, "x");
    struct Case {
        int64_t unixSeconds;
        int64_t since1904;
    } cases[] = {
        {10, 2082844810},          // 1970-01-01 00:00:10
        {0, 2082844800},           // 1970-01-01
        {2147483647, 4230328447},  // the last second a 32-bit count holds
        {2208988800, 4291833600},  // 2040-01-01, past 2038
        {-86400, 2082758400},      // 1969-12-31
    };
    // The offset is 2082844800 seconds: 66 years with 17 leap days make 24107 days of 86400
    // seconds. Unix time 10 thus gives 2082844810, and -86400 gives 2082758400.
    for (const Case& c : cases) {
        setModificationTime(m_root.hostPath(file), c.unixSeconds);
        const Timestamp128 t = path::lastWriteTime(WideString(u"/c/zq-rt/system/a.vkr"));
        EXPECT_EQ(t.seconds, c.since1904) << c.unixSeconds;
        EXPECT_EQ(t.fraction, 0u) << c.unixSeconds;
        EXPECT_FALSE(t.isNoTime());
    }

    // A missing file raises nothing. The answer is the no-time value, whose seconds are the lowest
    // 64-bit number, so callers must ask isNoTime before they use it.
    const Timestamp128 missing = path::lastWriteTime(WideString(u"/c/zq-rt/system/missing"));
    EXPECT_TRUE(missing.isNoTime());
    EXPECT_EQ(static_cast<uint64_t>(missing.seconds), 0x8000000000000000ull);
    EXPECT_EQ(missing.fraction, 0u);
    // a.vkr exists, so a path cut at the zero unit would give a real time here.
    EXPECT_TRUE(path::lastWriteTime(WideString(u"/c/zq-rt/system/a.vkr\0x", 23)).isNoTime());
}

TEST(PathTimestamp, OrdersByWholePartThenFraction) {
    const Timestamp128 a{5, 0};
    const Timestamp128 b{5, 1};
    const Timestamp128 c{6, 0};
    // Seconds are signed and the fraction is not. Compared as unsigned, -1 would come after 5, and
    // the large fraction must not outweigh the smaller whole part.
    const Timestamp128 negative{-1, 0xFFFFFFFFFFFFFFFFull};
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(negative < a);
    // The no-time value sorts before real times, even negative ones, so a missing file looks older
    // than an existing one.
    EXPECT_TRUE(Timestamp128::noTime() < negative);
    EXPECT_FALSE(c < a);
    EXPECT_EQ(a, (Timestamp128{5, 0}));
    EXPECT_NE(a, b);
}

}  // namespace
