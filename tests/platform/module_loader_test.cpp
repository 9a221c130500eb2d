// The module loader, reached as the module reaches it: by name, through the
// system symbol table.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/special_files.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_sym.h"

namespace {

// Loads a small sample module through function pointers taken from the system symbol table, and
// checks what loads, what is refused, and with which errno and text. The fixture fetches the two
// entry points and copies the sample into a temporary root; answerIsFound then asks the symbol
// table whether the module's function can be seen. Further cases cover paths that hold no module,
// special files, and the owners and permission bits of the file and its directory. Loaded modules
// stay with the process, so each successful load is matched by a free.
const char* k_modulePath = "/c/zq-rt/system/sample.out";

class ModuleLoader : public ::testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running, so no test calls through a null
    // pointer.
    void SetUp() override {
        char* value = nullptr;
        ASSERT_EQ(symFindByName(sysSymTbl, "VxLoadLibraryFromPath", &value, nullptr), OK);
        // The symbol table hands out each address as a char pointer, which must be cast back to
        // the function's type before a call.
        m_load = reinterpret_cast<zqrtLoadLibraryFunc>(value);
        ASSERT_EQ(symFindByName(sysSymTbl, "VxFreeLibrary", &value, nullptr), OK);
        m_free = reinterpret_cast<zqrtFreeLibraryFunc>(value);
        std::filesystem::copy_file(ZQRT_SAMPLE_MODULE, m_root.hostPath(k_modulePath));
    }

    // Looks the symbol up afresh on each call, because its address holds only while the module is
    // loaded. When the symbol is not found, the answer is left untouched.
    static bool answerIsFound(int* answer) {
        char* value = nullptr;
        SYM_TYPE type = 0;
        if (symFindByName(sysSymTbl, "zqrtSampleModuleAnswer", &value, &type) != OK) {
            return false;
        }
        EXPECT_EQ(type, SYM_GLOBAL | SYM_TEXT);
        *answer = reinterpret_cast<int (*)(void)>(value)();
        return true;
    }

    vks_test::TempRoot m_root;
    zqrtLoadLibraryFunc m_load = nullptr;
    zqrtFreeLibraryFunc m_free = nullptr;
};

TEST_F(ModuleLoader, LoadedModulesFunctionsAreFoundGloballyUntilFreed) {
    int answer = 0;
    // If the function could already be found before the load, the later lookups would prove
    // nothing.
    ASSERT_FALSE(answerIsFound(&answer));
    const intptr_t handle = m_load(k_modulePath, 0);
    ASSERT_NE(handle, 0) << zqrtLoaderError();
    ASSERT_TRUE(answerIsFound(&answer));
    EXPECT_EQ(answer, 42);

    // Each load needs its own free; the last one unloads.
    EXPECT_EQ(m_load(k_modulePath, 0), handle);
    // Two loads are open, so this free leaves one and the function must still be found; the next
    // free removes it.
    EXPECT_EQ(m_free(handle, 0), OK);
    EXPECT_TRUE(answerIsFound(&answer));
    EXPECT_EQ(m_free(handle, 0), OK);
    EXPECT_FALSE(answerIsFound(&answer));
    // The handle is spent after the last free, and a third free is refused like one that no load
    // ever answered.
    errno = 0;
    EXPECT_EQ(m_free(handle, 0), ERROR);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(ModuleLoader, AnswersZeroForWhatDoesNotLoad) {
    m_root.writeFile("/c/zq-rt/system/junk.out", "not a module\n");
    // The errno tells the kinds apart: nothing at the path is ENOENT, something that is no module,
    // a directory included, is ENOEXEC, and an empty or null path is EINVAL.
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"/c/zq-rt/system/missing.out", ENOENT},
        {"/c/zq-rt/system/junk.out", ENOEXEC},
        {"/c/zq-rt/system/", ENOEXEC},
        // Taken against the working directory, never searched for along the
        // host's library path (where this one would be found).
        {"libc.so.6", ENOENT},
        {"", EINVAL},
        {nullptr, EINVAL},
    };
    for (const Case& c : cases) {
        const char* shown = c.path ? c.path : "(null)";
        errno = 0;
        EXPECT_EQ(m_load(c.path, 0), 0) << shown;
        EXPECT_EQ(errno, c.error) << shown;
        EXPECT_STRNE(zqrtLoaderError(), "") << shown;
    }
}

TEST_F(ModuleLoader, FreeRefusesWhatNoLoadAnswered) {
    int local = 0;
    // The address of a local is not zero but was never answered by a load, so a check for zero
    // alone would not be enough to refuse it.
    for (intptr_t handle : {intptr_t{0}, reinterpret_cast<intptr_t>(&local)}) {
        errno = 0;
        EXPECT_EQ(m_free(handle, 0), ERROR);
        EXPECT_EQ(errno, EINVAL);
    }
}

// A FIFO, a device or a directory is refused at once, without being
// opened.  The load runs in a child, so that a loader that waits on a FIFO
// fails the test instead of hanging it.
class ModuleLoaderSpecialFile : public ModuleLoader,
                                public testing::WithParamInterface<vks_test::SpecialFile> {};

TEST_P(ModuleLoaderSpecialFile, IsRefusedAtOnce) {
    const char* path = "/c/zq-rt/system/special.out";
    vks_test::plantSpecialFile(m_root.hostPath(path), GetParam(), 0);
    // The lambda takes a copy of the pointer, so it need not capture the fixture.
    const zqrtLoadLibraryFunc load = m_load;
    // The value returned tells what went wrong: 1 the file loaded, 2 the errno is not ENOEXEC, 3
    // the text does not name the cause, 0 all is as expected. The error text is checked in the
    // child because the parent's memory does not see what the child's loader wrote.
    vks_test::ChildProcess child([load, path](vks_test::ChildProcess&) {
        errno = 0;
        if (load(path, 0) != 0) return 1;
        if (errno != ENOEXEC) return 2;
        return std::string(zqrtLoaderError()).find("not a regular file") == std::string::npos ? 3
                                                                                              : 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.endedWell());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModuleLoaderSpecialFile,
                         testing::ValuesIn(vks_test::k_SpecialFiles),
                         vks_test::specialFileCaseName);

// Who may change a module file and its directory, and whether it loads.
// An owner of -1 leaves the file's or directory's owner as it is (the
// caller); other owners need root to be given.
struct TrustCase {
    const char* name;
    mode_t fileMode;
    mode_t directoryMode;
    int fileOwner;
    int directoryOwner;
    int error;           // 0: it loads
    const char* reason;  // in the loader's error
};

void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }

class ModuleLoaderTrust : public ModuleLoader, public testing::WithParamInterface<TrustCase> {};

// A module is refused if its group or others may write it, if they may write its directory and
// that is not sticky, or if its owner is neither root, the caller nor the directory's owner. In a
// sticky directory users cannot rename or delete each other's files, so 01777 passes with a 0644
// file; a 0666 file is still refused there, since its contents can be changed in place.
TEST_P(ModuleLoaderTrust, LoadsOnlyWhatOnlyTrustedUsersCanChange) {
    const TrustCase& c = GetParam();
    if ((c.fileOwner >= 0 || c.directoryOwner >= 0) && geteuid() != 0) {
        GTEST_SKIP() << "giving files to another user needs root";
    }
    const char* path = "/c/modules/sample.out";
    const std::string directory = m_root.hostPath("/c/modules");
    const std::string file = m_root.hostPath(path);
    std::filesystem::create_directories(directory);
    std::filesystem::copy_file(ZQRT_SAMPLE_MODULE, file);
    // The modes are set outright, since what the two calls above leave depends on the umask and on
    // the sample's own mode.
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(directory.c_str(), c.directoryMode), 0);
    if (c.fileOwner >= 0) {
        // A group of -1 leaves the group as it is.
        ASSERT_EQ(chown(file.c_str(), c.fileOwner, -1), 0);
    }
    if (c.directoryOwner >= 0) {
        ASSERT_EQ(chown(directory.c_str(), c.directoryOwner, -1), 0);
    }

    errno = 0;
    const intptr_t handle = m_load(path, 0);
    if (c.error == 0) {
        ASSERT_NE(handle, 0) << zqrtLoaderError();
        EXPECT_EQ(m_free(handle, 0), OK);
        return;
    }
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(errno, c.error);
    const std::string why = zqrtLoaderError();
    // The message names the target path that the caller used, not the host path under the
    // temporary root.
    EXPECT_NE(why.find("module /c/modules/sample.out is not loaded"), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
}

// User 4242 shows the owner rule from both sides: refused as owner of the file alone, accepted as
// owner of the file and its directory, because a directory's owner could replace the file anyway.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleLoaderTrust,
    testing::Values(
        TrustCase{"Private", 0755, 0755, -1, -1, 0, ""},
        TrustCase{"ReadableByAll", 0644, 0700, -1, -1, 0, ""},
        TrustCase{"GroupWritableFile", 0664, 0755, -1, -1, EPERM,
                  "its group or others may write it (mode 0664); remove that permission "
                  "(chmod go-w /c/modules/sample.out)"},
        TrustCase{"WorldWritableFile", 0646, 0755, -1, -1, EPERM, "(mode 0646)"},
        TrustCase{"WorldWritableDirectory", 0644, 0777, -1, -1, EPERM,
                  "the group or others may write its directory /c/modules (mode 0777); remove "
                  "that permission (chmod go-w /c/modules) or make it sticky"},
        TrustCase{"GroupWritableDirectory", 0644, 0775, -1, -1, EPERM, "(mode 0775)"},
        TrustCase{"StickyWorldWritableDirectory", 0644, 01777, -1, -1, 0, ""},
        TrustCase{"StickyDirectoryWritableFile", 0666, 01777, -1, -1, EPERM, "(mode 0666)"},
        TrustCase{"AnotherUsersFile", 0644, 0755, 4242, -1, EPERM,
                  "it belongs to user 4242, who is neither root, this user nor the owner of "
                  "its directory; give it to one of them (chown)"},
        TrustCase{"TheDirectoryOwnersFile", 0644, 0755, 4242, 4242, 0, ""},
        TrustCase{"AnotherUsersFileInAStickyDirectory", 0644, 01777, 4242, -1, EPERM,
                  "belongs to user 4242"}),
    [](const testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

// A symbolic link is judged by the file it leads to and that file's
// directory, which is what would be loaded.
TEST_F(ModuleLoader, ALinkIsJudgedByTheFileItLeadsTo) {
    const std::string open = m_root.hostPath("/c/open");
    std::filesystem::create_directories(open);
    // The file's own directory is open to all and not sticky, while the link lies in another one.
    // Only a check that follows the link finds the reason to refuse.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    std::filesystem::copy_file(ZQRT_SAMPLE_MODULE, open + "/sample.out");
    const char* link = "/c/zq-rt/system/linked.out";
    // The link holds a host path, because the system follows it without the root mapping.
    std::filesystem::create_symlink(open + "/sample.out", m_root.hostPath(link));

    errno = 0;
    EXPECT_EQ(m_load(link, 0), 0);
    EXPECT_EQ(errno, EPERM);
    // The message names the file at the end of the link, given as a target path again.
    EXPECT_NE(std::string(zqrtLoaderError()).find("module /c/open/sample.out is not loaded"),
              std::string::npos)
        << zqrtLoaderError();

    // Only the directory's mode changes and the same link now loads, so that mode alone caused the
    // refusal.
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    const intptr_t handle = m_load(link, 0);
    ASSERT_NE(handle, 0) << zqrtLoaderError();
    EXPECT_EQ(m_free(handle, 0), OK);
}

}  // namespace
