// The working directory, read and changed as a path of the board.

#include <errno.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "path_test_support.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace path = zq::vyn::osdep::path;
using vks_test::units;
using zq::vyn::WideString;
using zq::vyn::osdep::PosixError;

// Moves the process into directories of a temporary root with std::filesystem and checks that the
// path functions name them as the board would, without the root in front. The working directory
// belongs to the whole process, so SetUp saves it and TearDown goes back to it, before the
// fixture's members are destroyed. Expected failures run through errorOf, which turns a PosixError
// into its errno for comparison. Failures of chdir and getcwd themselves are produced by replacing
// those calls.
class PathWorkingDirectory : public ::testing::Test {
protected:
    void SetUp() override { m_saved = fs::current_path(); }
    void TearDown() override { fs::current_path(m_saved); }

    // The errno of the PosixError that body raises, or -1.
    template <typename Body>
    static int errorOf(Body body) {
        try {
            body();
        } catch (const PosixError& e) {
            return e.whatcode();
        }
        // No expected errno is -1, so a body that raises nothing fails the comparison. An
        // exception of another type is not caught here and fails the test.
        return -1;
    }

    vks_test::TempRoot m_root;
    fs::path m_saved;
};

TEST_F(PathWorkingDirectory, IsReportedWithoutTheRoot) {
    fs::current_path(m_root.hostPath("/c/zq-rt/system"));
    EXPECT_EQ(units(path::currentDirectory()), u"/c/zq-rt/system");
    // The single dot gives the directory itself, with no "/." at the end.
    EXPECT_EQ(units(path::absolute(WideString(u"."))), u"/c/zq-rt/system");
    EXPECT_EQ(units(path::absolute(WideString(u"vks.vkr"))), u"/c/zq-rt/system/vks.vkr");
    // Nothing called /d/x was made: absolute works on the name and does not ask whether it exists.
    EXPECT_EQ(units(path::absolute(WideString(u"/d/x"))), u"/d/x");
    fs::current_path(m_root.hostRoot());
    // Taking the root off leaves nothing here, and the answer has to be "/" and not an empty
    // string.
    EXPECT_EQ(units(path::currentDirectory()), u"/");
}

TEST_F(PathWorkingDirectory, OutsideTheRootHasNoNameOnTheBoard) {
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(errorOf([] { path::currentDirectory(); }), ENOENT);
    // A relative name has to be put behind the working directory, so it fails in the same way when
    // that has no board name.
    EXPECT_EQ(errorOf([] { path::absolute(WideString(u"x")); }), ENOENT);
    // An absolute path needs no working directory.
    EXPECT_EQ(units(path::absolute(WideString(u"/c/x"))), u"/c/x");
}

TEST_F(PathWorkingDirectory, ChangeDirectoryAnswersThePreviousOne) {
    fs::create_directories(m_root.hostPath("/c/zq-rt/system/sub"));
    fs::current_path(m_root.hostPath("/c/zq-rt"));
    // The relative name counts from the directory in force before the call, and the answer is that
    // earlier directory, ready to be passed back later.
    EXPECT_EQ(units(path::changeDirectory(WideString(u"system"))), u"/c/zq-rt");
    EXPECT_EQ(fs::current_path(), fs::path(m_root.hostPath("/c/zq-rt/system")));
    EXPECT_EQ(units(path::changeDirectory(WideString(u"/c/zq-rt/system/sub"))), u"/c/zq-rt/system");
    EXPECT_EQ(units(path::currentDirectory()), u"/c/zq-rt/system/sub");

    m_root.writeFile("/c/zq-rt/system/a.vkr", "x");
    // A plain file gives ENOENT here, not ENOTDIR, the same as a name that does not exist.
    for (const char16_t* notADirectory : {u"/c/zq-rt/system/a.vkr", u"missing", u"/c/none"}) {
        EXPECT_EQ(errorOf([&] { path::changeDirectory(WideString(notADirectory)); }), ENOENT);
    }
    // The three refused changes must leave the process where it was.
    EXPECT_EQ(units(path::currentDirectory()), u"/c/zq-rt/system/sub");

    // chdir's own refusal comes through with its errno.
    vks_test::replaceSyscall(
        "chdir", +[](const char*) -> int {
            errno = EACCES;
            return -1;
        });
    // The target is a real directory, so the error can only come from chdir.
    EXPECT_EQ(errorOf([] { path::changeDirectory(WideString(u"/c/zq-rt")); }), EACCES);
}

// The board's buffer holds 1023 characters and the terminator; the host's
// path of the same directory is longer by the root.
TEST_F(PathWorkingDirectory, MustFitTheBoardsBuffer) {
    std::string fits = "/c";
    while (fits.size() < 1023) {
        // Starting at 2, ten rounds add 101 characters each and reach 1012; the last adds a slash
        // and 10 letters, which makes 1023. Names of at most 100 letters stay within the usual
        // limit for one file name.
        fits += "/" + std::string(std::min<size_t>(100, 1022 - fits.size()), 'd');
    }
    ASSERT_EQ(fits.size(), 1023u);
    fs::create_directories(m_root.hostPath(fits));
    fs::current_path(m_root.hostPath(fits));
    EXPECT_EQ(path::currentDirectory().size(), 1023u);

    fs::create_directory("e");
    fs::current_path("e");
    // "/e" brings the board path to 1025 characters, two more than fit. The answer is an error,
    // not a shortened path.
    EXPECT_EQ(errorOf([] { path::currentDirectory(); }), ERANGE);
}

TEST_F(PathWorkingDirectory, AFailingGetcwdIsRaised) {
    vks_test::replaceSyscall(
        "getcwd", +[](char*, size_t) -> char* {
            errno = EACCES;
            return nullptr;
        });
    EXPECT_EQ(errorOf([] { path::currentDirectory(); }), EACCES);
    // Its answer is the previous directory, so without getcwd it fails even though /c exists.
    EXPECT_EQ(errorOf([] { path::changeDirectory(WideString(u"/c")); }), EACCES);
}

}  // namespace
