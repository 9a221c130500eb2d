// The stand-in's file calls: the root mapping and the fault-injection table.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "support/allocation_fault.h"
#include "support/file_call_faults.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_fs.h"

namespace {

// Exercises the path mapping and the replaceable file calls: a target path such as /c/f becomes a
// host path under the root, and the calls go through a table whose entries a test may swap by
// name. The mapping tests compare texts or work on files in a TempRoot; the fault tests put in
// functions of their own and check what the caller is told. Root and table belong to the whole
// process, so tests that set the root by hand clear it at their end. A refused mapping yields
// "<error>" here, which shows up as a plain mismatch.
std::string mapped(const char* target) {
    char out[ZQRT_HOST_PATH_MAX];
    if (zqrtHostPath(target, out, sizeof out) != 0) return "<error>";
    return out;
}

// The module's C code (the INI library) calls through the mapping and has
// no way to let an exception pass, and the board's file calls take nothing
// from the module's heap: the mapping needs no memory at all, so an
// exhausted heap neither fails the call nor raises through it.
TEST(RootMapping, AHostPathNeedsNoMemory) {
    zqrtSetRoot("/srv/board");
    char out[ZQRT_HOST_PATH_MAX];
    int result = -1;
    {
        // The fault starts with the first allocation, so a single one would already fail the call.
        // The result is checked after the block, once the fault is over.
        vks_test::AllocationFault fault(1, vks_test::AllocationFault::k_FromThat);
        result = zqrtHostPath("/c/zq-rt/system/a-product-file-of-some-length.vkr", out, sizeof out);
        EXPECT_EQ(fault.allocations(), 0u);
    }
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(out, "/srv/board/c/zq-rt/system/a-product-file-of-some-length.vkr");
    zqrtSetRoot("");
}

TEST(RootMapping, PlacesAbsolutePathsUnderTheRoot) {
    // The root's own trailing slash must not be doubled: "/c/x" gives "/srv/board/c/x", not
    // "/srv/board//c/x".
    zqrtSetRoot("/srv/board/");
    // A ".." drops the component before it and stops at the root, so "/../../etc/passwd" stays
    // below /srv/board. Paths that do not begin with a slash pass through unchanged, "host:" names
    // among them.
    struct Case {
        const char* target;
        const char* host;
    } cases[] = {
        {"/c/zq-rt/system/vks.vkr", "/srv/board/c/zq-rt/system/vks.vkr"},
        {"/", "/srv/board/"},
        {"//c//x/", "/srv/board/c/x"},
        {"/c/./x", "/srv/board/c/x"},
        {"/c/zq-rt/../x", "/srv/board/c/x"},
        {"/../../etc/passwd", "/srv/board/etc/passwd"},
        {"/c/..", "/srv/board/"},
        {"relative/file", "relative/file"},
        {"host:/c/file", "host:/c/file"},
    };
    for (const Case& c : cases) EXPECT_EQ(mapped(c.target), c.host) << c.target;
    zqrtSetRoot("");
}

TEST(RootMapping, WithoutARootPathsAreUsedAsTheyAre) {
    zqrtSetRoot("");
    // With no root not even the ".." is resolved.
    EXPECT_EQ(mapped("/c/zq-rt/../x"), "/c/zq-rt/../x");
    EXPECT_STREQ(zqrtRoot(), "");
}

TEST(RootMapping, RefusesWhatDoesNotFit) {
    zqrtSetRoot("/r");
    // The mapped "/r/c/zq-rt/system" has 17 characters and needs 18 bytes with its terminator, so
    // 8 cannot hold it.
    char small[8];
    errno = 0;
    EXPECT_EQ(zqrtHostPath("/c/zq-rt/system", small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(zqrtHostPath(nullptr, small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL);
    // The target alone fills ZQRT_HOST_PATH_MAX, which leaves no room for the root or the
    // terminator. The open must pass on the mapping's refusal with its errno.
    std::string huge(ZQRT_HOST_PATH_MAX, 'x');
    huge[0] = '/';
    EXPECT_EQ(zqrtOpen(huge.c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    zqrtSetRoot("");
}

TEST(RootMapping, FileCallsReachTheRoot) {
    vks_test::TempRoot root;
    int fd = zqrtOpen("/c/zq-rt/system/a.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(zqrtWrite(fd, "abc", 3), 3);
    ASSERT_EQ(zqrtFsync(fd), 0);
    ASSERT_EQ(zqrtClose(fd), 0);
    EXPECT_EQ(root.readFile("/c/zq-rt/system/a.txt"), "abc");

    ASSERT_EQ(zqrtRename("/c/zq-rt/system/a.txt", "/c/zq-rt/system/b.txt"), 0);
    struct stat info;
    EXPECT_EQ(zqrtStat("/c/zq-rt/system/b.txt", &info), 0);
    EXPECT_EQ(info.st_size, 3);
    EXPECT_EQ(zqrtSyncDirectory("/c/zq-rt/system"), 0);

    FILE* file = zqrtFopen("/c/zq-rt/system/b.txt", "r");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(zqrtFread(text, 1, sizeof text - 1, file), 3u);
    EXPECT_STREQ(text, "abc");
    zqrtFclose(file);

    ASSERT_EQ(zqrtMkdir("/c/d", 0700), 0);
    DIR* directory = zqrtOpendir("/c");
    ASSERT_NE(directory, nullptr);
    // The temporary root already has /c/zq-rt, so the new d makes two. Other names, such as "."
    // and "..", are not counted.
    int entries = 0;
    while (struct dirent* entry = zqrtReaddir(directory)) {
        if (strcmp(entry->d_name, "d") == 0 || strcmp(entry->d_name, "zq-rt") == 0) ++entries;
    }
    zqrtClosedir(directory);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(zqrtRmdir("/c/d"), 0);
    EXPECT_EQ(zqrtUnlink("/c/zq-rt/system/b.txt"), 0);
    EXPECT_FALSE(root.exists("/c/zq-rt/system/b.txt"));
}

TEST(RootMapping, WorkingDirectoryUnderTheRootIsReportedAsTarget) {
    vks_test::TempRoot root;
    // The working directory is shared by the whole process and must be put back. The saved path is
    // a host path, so the plain chdir restores it; zqrtChdir would place it under the root.
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(zqrtChdir("/c/zq-rt/system"), 0);
    char cwd[ZQRT_HOST_PATH_MAX];
    ASSERT_NE(zqrtGetcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "/c/zq-rt/system");
    // At the root itself nothing is left once the root is cut off, and the answer must still be
    // "/" and not an empty text.
    ASSERT_EQ(zqrtChdir("/"), 0);
    ASSERT_NE(zqrtGetcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "/");
    ASSERT_EQ(chdir(saved), 0);
}

// A write that stops half way, then reports a full disk.
bool s_wroteHalf = false;

// The first call passes on half the count, 2 of 4 bytes, and later ones fail with ENOSPC.
// zqrtGetSyscall must give the real write even while this function is in the table: if it gave the
// replacement, the nested call would find the flag set and return -1. The flag keeps its value
// between tests, so a test clears it before use.
ssize_t halfThenFull(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    if (!s_wroteHalf) {
        s_wroteHalf = true;
        return reinterpret_cast<Write>(zqrtGetSyscall("write"))(fd, buffer, count / 2);
    }
    errno = ENOSPC;
    return -1;
}

TEST(FaultInjection, ReplacesAndRestoresSingleCalls) {
    vks_test::TempRoot root;
    s_wroteHalf = false;
    ASSERT_EQ(zqrtSetSyscall("write", reinterpret_cast<zqrtSyscallPtr>(halfThenFull)), 0);
    int fd = zqrtOpen("/c/f", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(zqrtWrite(fd, "abcd", 4), 2);
    EXPECT_EQ(zqrtWrite(fd, "cd", 2), -1);
    EXPECT_EQ(errno, ENOSPC);
    zqrtClose(fd);
    EXPECT_EQ(root.readFile("/c/f"), "ab");

    ASSERT_EQ(
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(vks_test::refusedRename<EACCES>)),
        0);
    EXPECT_EQ(zqrtRename("/c/f", "/c/g"), -1);
    EXPECT_EQ(errno, EACCES);
    // A null function restores this one call; write stays replaced until the reset below.
    ASSERT_EQ(zqrtSetSyscall("rename", nullptr), 0);
    EXPECT_EQ(zqrtRename("/c/f", "/c/g"), 0);

    zqrtResetSyscalls();
    fd = zqrtOpen("/c/g", O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // The real write takes both bytes, and O_APPEND puts them after the "ab" that the half write
    // left and the rename carried over to /c/g.
    EXPECT_EQ(zqrtWrite(fd, "cd", 2), 2);
    zqrtClose(fd);
    EXPECT_EQ(root.readFile("/c/g"), "abcd");

    EXPECT_EQ(zqrtSetSyscall("no-such-call", nullptr), -1);
    EXPECT_EQ(zqrtGetSyscall("no-such-call"), nullptr);
}

// Who the caller is, and the change of a file's owner, go through the table
// too, so that a test can play root and see what root would give away.
uid_t s_chownedTo = 0;
// Reports success without touching the file, so the test can "give" it to user 4242 without being
// root.
int recordChown(int, uid_t user, gid_t) {
    s_chownedTo = user;
    return 0;
}

TEST(FaultInjection, TheCallerAndTheOwnersOfFilesGoThroughTheTable) {
    vks_test::TempRoot root;
    EXPECT_EQ(zqrtGeteuid(), geteuid());
    const int fd = zqrtOpen("/c/f", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(zqrtFchown(fd, getuid(), getgid()), 0);

    // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
    vks_test::replaceSyscall(
        "geteuid", +[] { return uid_t{0}; });
    vks_test::replaceSyscall("fchown", recordChown);
    EXPECT_EQ(zqrtGeteuid(), 0u);
    EXPECT_EQ(zqrtFchown(fd, 4242, 4343), 0);
    EXPECT_EQ(s_chownedTo, 4242u);

    zqrtResetSyscalls();
    EXPECT_EQ(zqrtGeteuid(), geteuid());
    // EPERM shows that the real fchown is back, but only for an ordinary user: root may give the
    // file away, so the check is left out for root.
    if (geteuid() != 0) {
        EXPECT_EQ(zqrtFchown(fd, 4242, 4343), -1);
        EXPECT_EQ(errno, EPERM);
    }
    zqrtClose(fd);
}

}  // namespace
