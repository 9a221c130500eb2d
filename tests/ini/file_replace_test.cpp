// Saving documents to files: the file is replaced through a temporary file
// of the same directory in both settings of the temporary-file option, and no
// failure (a full disk, a failing sync or close, a refused rename, no memory)
// leaves the target changed or a temporary file behind.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "foundation/osdep/path_parts.h"
#include "ini_test_util.h"
#include "support/file_call_faults.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_fs.h"

namespace {

using ini_test::newDoc;
using ini_test::written;

// Saves documents into a temporary directory tree and checks the target's bytes, the directory
// listing and the returned code. To see or break a step of a save, a test puts a hook in place of
// one system call with zqrtSetSyscall, and zqrtResetSyscalls takes it out again. Hooks that let a
// call through reach the real one by zqrtGetSyscall. They are plain functions, so what they record
// or need lies in the file's static variables, which a test sets before the save. The last test
// checks the path splitting and temporary names without saving anything.
constexpr char k_Directory[] = "/c/zq-rt/system";
constexpr char k_Target[] = "/c/zq-rt/system/vks.vkr";
const std::string k_OldContent = "[Old]\r\nkept = yes\r\n\r\n";

// Gives the names sorted, since a directory iterator has no fixed order; comparing the whole list
// exposes a temporary file left behind.
std::vector<std::string> listing(const vks_test::TempRoot& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.hostPath(k_Directory))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type bits from st_mode, so the result compares directly with a mode such
// as 0640.
mode_t permissions(const vks_test::TempRoot& root, const char* path) {
    struct stat status;
    EXPECT_EQ(stat(root.hostPath(path).c_str(), &status), 0);
    return status.st_mode & 07777;
}

// A registration-like document, large enough that saving it takes several
// writes.
ini_test::Doc registrationDocument(int32_t useTemporaryFile) {
    auto doc = newDoc(1);
    IniSetOutputOptions(doc.get(), 80, '0', 0, useTemporaryFile);
    for (int c = 0; c < 400; ++c) {
        const std::string section = "Component" + std::to_string(c);
        IniSetString(doc.get(), section.c_str(), "FileName",
                     ("/c/zq-rt/system/c" + std::to_string(c) + ".out").c_str());
        IniSetString(doc.get(), section.c_str(), "Identifier",
                     "{790F6A90-E0D8-11D3-AA15-005004D131EE}");
        // Over 400 sections these values alone come to 120,000 bytes, which is what pushes a save
        // beyond a single write.
        IniSetString(doc.get(), section.c_str(), "BINDING_CLASSES", std::string(300, 'b').c_str());
        IniSetUInt32(doc.get(), section.c_str(), "SchemaVersion", static_cast<uint32_t>(c));
    }
    return doc;
}

// The written helper yields the text without the byte-order mark, so the mark is put in front when
// the handle asks for it.
std::string expectedBytes(const IniHandle* handle) {
    return (handle->writeByteOrderMark ? std::string("\xEF\xBB\xBF") : std::string()) +
           written(handle);
}

TEST(IniWriteFile, ReplacesTheFileInBothSettings) {
    for (int32_t setting : {1, 0}) {
        vks_test::TempRoot root;
        root.writeFile(k_Target, k_OldContent);
        auto doc = registrationDocument(setting);
        ASSERT_EQ(IniWriteFile(doc.get(), k_Target), 0) << setting;
        EXPECT_EQ(root.readFile(k_Target), expectedBytes(doc.get())) << setting;
        EXPECT_EQ(listing(root), std::vector<std::string>{"vks.vkr"}) << setting;
        // A successful save makes the written file the one the handle watches, and its recorded
        // state must already match the file on disk.
        EXPECT_EQ(IniFileChanged(doc.get()), 0);

        // A new file, with the byte-order mark.
        auto small = newDoc();
        IniSetOutputOptions(small.get(), 80, 0, 1, setting);
        ASSERT_EQ(IniSetRawString(small.get(), "s", "k", "v"), 1);
        ASSERT_EQ(IniWriteFile(small.get(), "/c/zq-rt/system/new.ini"), 0);
        EXPECT_EQ(root.readFile("/c/zq-rt/system/new.ini"), "\xEF\xBB\xBF[s]\r\nk = \"v\"\r\n\r\n");

        // An empty document gives an empty file.
        auto empty = newDoc();
        // This goes over the new.ini saved just before, so it also shows that nothing of a longer
        // old file remains.
        IniSetOutputOptions(empty.get(), 80, 0, 0, setting);
        ASSERT_EQ(IniWriteFile(empty.get(), "/c/zq-rt/system/new.ini"), 0);
        EXPECT_EQ(root.readFile("/c/zq-rt/system/new.ini"), "");
        EXPECT_EQ(listing(root), (std::vector<std::string>{"new.ini", "vks.vkr"}));
    }
}

// The temporary file a save renamed, recorded by the rename hook.
std::string s_renamedFrom;
// Passes the call on after noting its source, so the save completes as usual. The paths seen here
// are host paths, which is why tests compare them with root.hostPath.
int recordingRename(const char* from, const char* to) {
    s_renamedFrom = from;
    return reinterpret_cast<int (*)(const char*, const char*)>(zqrtGetSyscall("rename"))(from, to);
}

// A temporary file that a live writer holds: created and locked, as a save
// in another task or process holds its own while it writes.
class HeldTemporary {
public:
    HeldTemporary(const vks_test::TempRoot& root, int n, const std::string& bytes) {
        const std::string name = std::string(k_Directory) + "/ini$$" + std::to_string(n) + ".TMP";
        root.writeFile(name, bytes);
        // An flock belongs to the open file description, so it also conflicts with a descriptor
        // that the save opens in this same process. Read access is enough for taking an exclusive
        // lock.
        m_fd = open(root.hostPath(name).c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(m_fd, 0);
        // LOCK_NB turns a lock that is already taken into a failed check instead of a test that
        // hangs.
        EXPECT_EQ(flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the descriptor releases the lock but leaves the file on disk.
    ~HeldTemporary() { close(m_fd); }
    // A copy would close the same descriptor a second time.
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

private:
    int m_fd = -1;
};

TEST(IniWriteFile, TakesTheFirstFreeTemporaryName) {
    for (int32_t setting : {1, 0}) {
        vks_test::TempRoot root;
        std::vector<std::unique_ptr<HeldTemporary>> held;
        // Numbers 0 to 4 are locked, so the search has to pass them and settle on 5.
        for (int n = 0; n < 5; ++n)
            held.push_back(std::make_unique<HeldTemporary>(root, n, "busy"));
        auto doc = registrationDocument(setting);
        s_renamedFrom.clear();
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(recordingRename));
        EXPECT_EQ(IniWriteFile(doc.get(), k_Target), 0);
        zqrtResetSyscalls();
        EXPECT_EQ(s_renamedFrom, root.hostPath("/c/zq-rt/system/ini$$5.TMP"));
        EXPECT_EQ(listing(root), (std::vector<std::string>{"ini$$0.TMP", "ini$$1.TMP", "ini$$2.TMP",
                                                           "ini$$3.TMP", "ini$$4.TMP", "vks.vkr"}));
        // A file held by a live writer must be neither removed nor overwritten on the way to a
        // free name.
        EXPECT_EQ(root.readFile("/c/zq-rt/system/ini$$4.TMP"), "busy");
    }
}

// Names that cannot be reclaimed: held by live writers, or not files at all.
TEST(IniWriteFile, FailsWhenEveryTemporaryNameIsTaken) {
    vks_test::TempRoot root;
    root.writeFile(k_Target, k_OldContent);
    std::vector<std::unique_ptr<HeldTemporary>> held;
    // Numbers 0 to 999 are all the names a save tries. Even ones are locked files and odd ones
    // directories, so both kinds of obstacle are met; the 500 locked files keep 500 descriptors
    // open at once.
    for (int n = 0; n < 1000; ++n) {
        if (n % 2 == 0) {
            held.push_back(std::make_unique<HeldTemporary>(root, n, ""));
        } else {
            const std::string name = std::string(k_Directory) + "/ini$$" + std::to_string(n) +
                                     ".TMP";
            ASSERT_EQ(mkdir(root.hostPath(name).c_str(), 0755), 0);
        }
    }
    // The same shortage is reported differently: with the temporary-file option as a missing name,
    // without it as a target that cannot be opened for writing.
    const struct {
        int32_t setting;
        int32_t expected;
    } cases[] = {{1, IniErrNoTempName}, {0, IniErrOpenWrite}};
    for (const auto& c : cases) {
        auto doc = registrationDocument(c.setting);
        EXPECT_EQ(IniWriteFile(doc.get(), k_Target), c.expected);
        EXPECT_EQ(root.readFile(k_Target), k_OldContent);
    }
    // The 1000 obstacles and the target are all still there, and nothing was added.
    EXPECT_EQ(listing(root).size(), 1001u);
}

// Writers that died in the middle of a save leave their temporary files
// unlocked; the next save removes such a file and uses its name, so even
// 1000 of them do not stop a directory's saves.
TEST(IniWriteFile, ReclaimsTemporaryFilesOfDeadWriters) {
    for (int32_t setting : {1, 0}) {
        vks_test::TempRoot root;
        root.writeFile(k_Target, k_OldContent);
        for (int n = 0; n < 1000; ++n) {
            // No descriptor stays open on these files, so no lock is held; this is what sets them
            // apart from HeldTemporary.
            root.writeFile(std::string(k_Directory) + "/ini$$" + std::to_string(n) + ".TMP",
                           "left");
        }
        auto doc = registrationDocument(setting);
        s_renamedFrom.clear();
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(recordingRename));
        EXPECT_EQ(IniWriteFile(doc.get(), k_Target), 0) << setting;
        zqrtResetSyscalls();
        // Number 0 shows that the first leftover was reclaimed at once, not skipped in search of
        // an unused name.
        EXPECT_EQ(s_renamedFrom, root.hostPath("/c/zq-rt/system/ini$$0.TMP"));
        EXPECT_EQ(root.readFile(k_Target), expectedBytes(doc.get()));
        EXPECT_EQ(listing(root).size(), 1000u) << setting;  // ini$$1 to ini$$999 and the target
    }
}

TEST(IniWriteFile, InPlaceRefusesATargetItMayNotWrite) {
    vks_test::TempRoot root;
    root.writeFile(k_Target, k_OldContent);
    auto doc = registrationDocument(0);
    // A rename needs write permission on the directory, not on the file it replaces, so a
    // write-protected target has to be asked about explicitly or it would be replaced all the
    // same.
    zqrtSetSyscall("access", reinterpret_cast<zqrtSyscallPtr>(vks_test::refuseWriteAccess));
    EXPECT_EQ(IniWriteFile(doc.get(), k_Target), IniErrOpenWrite);
    // The hook is still in place here: a target that does not exist yet must not count as
    // write-protected.
    EXPECT_EQ(IniWriteFile(doc.get(), "/c/zq-rt/system/new.vkr"), 0);
    zqrtResetSyscalls();
    EXPECT_EQ(root.readFile(k_Target), k_OldContent);
    EXPECT_EQ(listing(root), (std::vector<std::string>{"new.vkr", "vks.vkr"}));
}

TEST(IniWriteFile, AMissingDirectory) {
    vks_test::TempRoot root;
    const struct {
        int32_t setting;
        int32_t expected;
    } cases[] = {{1, IniErrAccess}, {0, IniErrOpenWrite}};
    // With the option the probe of the target fails first, without it the creation of the
    // temporary file; neither may create the directory.
    for (const auto& c : cases) {
        auto doc = registrationDocument(c.setting);
        EXPECT_EQ(IniWriteFile(doc.get(), "/c/zq-rt/missing/vks.vkr"), c.expected);
        EXPECT_FALSE(root.exists("/c/zq-rt/missing"));
    }
}

// Refuses to open the target for update or to create it, as a write-protected
// file or directory would.
std::string s_refusedPath;
int refusingOpen(const char* path, int flags, mode_t mode) {
    // O_RDONLY has no bit of its own, so the mask singles out the writing modes. Opening the
    // target for reading and opening the temporary file under its other name both go through.
    if (s_refusedPath == path && (flags & (O_RDWR | O_WRONLY)) != 0) {
        errno = EACCES;
        return -1;
    }
    return reinterpret_cast<int (*)(const char*, int, mode_t)>(zqrtGetSyscall("open"))(path, flags,
                                                                                       mode);
}

TEST(IniWriteFile, TheProbeOfTheTargetWithATemporaryFile) {
    // An existing target makes the probe fail on opening it for update, a missing one on creating
    // it.
    for (bool exists : {true, false}) {
        vks_test::TempRoot root;
        if (exists) root.writeFile(k_Target, k_OldContent);
        s_refusedPath = root.hostPath(k_Target);
        zqrtSetSyscall("open", reinterpret_cast<zqrtSyscallPtr>(refusingOpen));
        auto probing = registrationDocument(1);
        EXPECT_EQ(IniWriteFile(probing.get(), k_Target), IniErrAccess) << exists;
        // Without the temporary-file option nothing probes the target.
        auto inPlace = registrationDocument(0);
        // The new content arrives by rename, so the save succeeds although the target itself
        // cannot be opened for writing.
        EXPECT_EQ(IniWriteFile(inPlace.get(), k_Target), 0) << exists;
        zqrtResetSyscalls();
        EXPECT_EQ(root.readFile(k_Target), expectedBytes(inPlace.get()));
        EXPECT_EQ(listing(root), std::vector<std::string>{"vks.vkr"});
    }
}

// Faults of the calls a save makes, each failing the save.
int s_calls = 0;
using WriteFunction = ssize_t (*)(int, const void*, size_t);

ssize_t diskFullPartWay(int fd, const void* buffer, size_t count) {
    // The first write stores half of its bytes, the next finds the disk full.
    if (++s_calls == 1) {
        return reinterpret_cast<WriteFunction>(zqrtGetSyscall("write"))(fd, buffer, count / 2 + 1);
    }
    errno = ENOSPC;
    return -1;
}

TEST(IniWriteFile, NoFailureChangesTheTargetOrLeavesATemporaryFile) {
    // The faults follow the order of a save: write, fsync, close, rename. Failures up to the close
    // are reported as IniErrWrite, a refused rename as IniErrInvalid.
    const struct {
        const char* name;
        const char* call;
        zqrtSyscallPtr hook;
        int32_t expected;
    } faults[] = {
        {"disk full part way", "write", reinterpret_cast<zqrtSyscallPtr>(diskFullPartWay),
         IniErrWrite},
        {"a write that stores nothing", "write",
         reinterpret_cast<zqrtSyscallPtr>(vks_test::writeStoresNothing), IniErrWrite},
        {"a failing fsync", "fsync", reinterpret_cast<zqrtSyscallPtr>(vks_test::failingFsync<EIO>),
         IniErrWrite},
        {"a failing close", "close", reinterpret_cast<zqrtSyscallPtr>(vks_test::failingClose),
         IniErrWrite},
        {"a refused rename", "rename",
         reinterpret_cast<zqrtSyscallPtr>(vks_test::refusedRename<EXDEV>), IniErrInvalid},
    };
    for (const auto& fault : faults) {
        for (int32_t setting : {1, 0}) {
            vks_test::TempRoot root;
            root.writeFile(k_Target, k_OldContent);
            // An explicit mode makes a target that was recreated with default permissions show up,
            // even if its bytes were the same.
            chmod(root.hostPath(k_Target).c_str(), 0640);
            auto doc = registrationDocument(setting);
            s_calls = 0;
            zqrtSetSyscall(fault.call, fault.hook);
            EXPECT_EQ(IniWriteFile(doc.get(), k_Target), fault.expected)
                << fault.name << ", setting " << setting;
            zqrtResetSyscalls();
            EXPECT_EQ(root.readFile(k_Target), k_OldContent) << fault.name;
            EXPECT_EQ(permissions(root, k_Target), 0640u) << fault.name;
            EXPECT_EQ(listing(root), std::vector<std::string>{"vks.vkr"}) << fault.name;
            // The document has never been read from or saved to a file, so a failed save must
            // leave the handle with no file to watch.
            EXPECT_EQ(IniFileChanged(doc.get()), IniErrEmptyPath) << fault.name;
        }
    }
}

// While the new content is written and up to the rename, the target keeps its
// old content; it is never removed before the rename replaces it.
std::string s_targetHostPath;
int s_checks = 0;
// Counts its calls, so the test can tell a target that stayed old from hooks that never ran.
bool targetIsOld() {
    std::ifstream in(s_targetHostPath, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++s_checks;
    return content == k_OldContent;
}

ssize_t checkingWrite(int fd, const void* buffer, size_t count) {
    EXPECT_TRUE(targetIsOld());
    return reinterpret_cast<WriteFunction>(zqrtGetSyscall("write"))(fd, buffer, count);
}

// Checks before passing the call on, the last moment at which the old content must still be in
// place.
int checkingRename(const char* from, const char* to) {
    EXPECT_TRUE(targetIsOld());
    return reinterpret_cast<int (*)(const char*, const char*)>(zqrtGetSyscall("rename"))(from, to);
}

// Removing the temporary file or a probe's file would be legitimate; only the target's own path
// fails the check.
int checkingUnlink(const char* path) {
    EXPECT_NE(s_targetHostPath, path);
    return reinterpret_cast<int (*)(const char*)>(zqrtGetSyscall("unlink"))(path);
}

TEST(IniWriteFile, TheTargetStaysWholeUntilTheRename) {
    for (int32_t setting : {1, 0}) {
        vks_test::TempRoot root;
        root.writeFile(k_Target, k_OldContent);
        // The hooks compare against this path, so it has to be set before they are installed.
        s_targetHostPath = root.hostPath(k_Target);
        s_checks = 0;
        zqrtSetSyscall("write", reinterpret_cast<zqrtSyscallPtr>(checkingWrite));
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(checkingRename));
        zqrtSetSyscall("unlink", reinterpret_cast<zqrtSyscallPtr>(checkingUnlink));
        auto doc = registrationDocument(setting);
        EXPECT_EQ(IniWriteFile(doc.get(), k_Target), 0);
        zqrtResetSyscalls();
        EXPECT_GE(s_checks, 3);  // several writes and the rename
        EXPECT_EQ(root.readFile(k_Target), expectedBytes(doc.get()));
    }
}

// The order of the calls that make a save durable.
std::vector<std::string> s_events;
// The descriptor carries no name, so fstat tells whether the file or its directory is being
// synced.
int recordingFsync(int fd) {
    struct stat status;
    fstat(fd, &status);
    s_events.push_back(S_ISDIR(status.st_mode) ? "sync directory" : "sync file");
    return reinterpret_cast<int (*)(int)>(zqrtGetSyscall("fsync"))(fd);
}

int renameEvent(const char* from, const char* to) {
    s_events.push_back("rename");
    return reinterpret_cast<int (*)(const char*, const char*)>(zqrtGetSyscall("rename"))(from, to);
}

TEST(IniWriteFile, SyncsTheFileThenRenamesThenSyncsTheDirectory) {
    vks_test::TempRoot root;
    auto doc = registrationDocument(0);
    s_events.clear();
    zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(recordingFsync));
    zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(renameEvent));
    EXPECT_EQ(IniWriteFile(doc.get(), k_Target), 0);
    zqrtResetSyscalls();
    // Syncing the file first keeps the new name from pointing at content that a crash could lose;
    // syncing the directory afterwards makes the rename itself durable. The exact list also rules
    // out extra syncs.
    EXPECT_EQ(s_events, (std::vector<std::string>{"sync file", "rename", "sync directory"}));
}

// A directory that cannot be synced: the file is already replaced by then,
// so the save still succeeds.
int failingDirectorySync(int fd) {
    struct stat status;
    fstat(fd, &status);
    // File syncs are passed on, so the only step to fail is the one after the rename.
    if (S_ISDIR(status.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return reinterpret_cast<int (*)(int)>(zqrtGetSyscall("fsync"))(fd);
}

TEST(IniWriteFile, ADirectoryThatCannotBeSyncedStillSaves) {
    vks_test::TempRoot root;
    root.writeFile(k_Target, k_OldContent);
    auto doc = registrationDocument(0);
    zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(failingDirectorySync));
    // Compare the failing fsync among the faults above: there the file's own sync fails before the
    // rename, and the save must fail with it.
    EXPECT_EQ(IniWriteFile(doc.get(), k_Target), 0);
    zqrtResetSyscalls();
    EXPECT_EQ(root.readFile(k_Target), expectedBytes(doc.get()));
}

TEST(IniWriteFile, AProbeThatCannotBeUndoneIsAnInputOutputError) {
    // Probing a missing target creates it and removes it again.
    vks_test::TempRoot root;
    auto probing = registrationDocument(1);
    // The probe's own file cannot be removed again.
    zqrtSetSyscall("unlink", reinterpret_cast<zqrtSyscallPtr>(vks_test::failingUnlink<EBUSY>));
    // Creating the file worked, so this is not the IniErrAccess of a refused probe.
    EXPECT_EQ(IniWriteFile(probing.get(), "/c/zq-rt/system/new.vkr"), IniErrIO);
    zqrtResetSyscalls();
}

TEST(IniWriteFile, KeepsThePermissionBitsOfTheOldFile) {
    vks_test::TempRoot root;
    for (mode_t mode : {0640u, 0600u, 0604u}) {
        root.writeFile(k_Target, k_OldContent);
        chmod(root.hostPath(k_Target).c_str(), mode);
        // The rename puts a new file in the old one's place, so the bits have to be carried over
        // on purpose. The second round saves over the result of the first, so they must survive
        // twice.
        for (int32_t setting : {1, 0}) {
            auto doc = registrationDocument(setting);
            ASSERT_EQ(IniWriteFile(doc.get(), k_Target), 0);
            EXPECT_EQ(permissions(root, k_Target), mode);
        }
    }
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    auto doc = registrationDocument(0);
    ASSERT_EQ(IniWriteFile(doc.get(), "/c/zq-rt/system/fresh.ini"), 0);
    // With no old file to copy from, the usual creation mode applies: a mask of 022 gives 0644.
    EXPECT_EQ(permissions(root, "/c/zq-rt/system/fresh.ini"), 0666u & ~mask);
}

TEST(IniWriteFile, PathsLongerThanAHandleRemembersAreRefused) {
    vks_test::TempRoot root;
    const std::string directory = "/c/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    std::filesystem::create_directories(root.hostPath(directory));
    // The directory takes 3 + 120 + 1 + 120 + 1 = 245 characters, so ten letters bring the path to
    // 255, the longest accepted; one more is refused.
    const std::string fits = directory + std::string(255 - directory.size(), 'f');
    const std::string tooLong = fits + "g";
    auto doc = registrationDocument(1);
    EXPECT_EQ(IniWriteFile(doc.get(), tooLong.c_str()), IniErrOpenWrite);
    EXPECT_FALSE(root.exists(tooLong));
    EXPECT_EQ(IniWriteFile(doc.get(), fits.c_str()), 0);
    EXPECT_EQ(root.readFile(fits), expectedBytes(doc.get()));
    EXPECT_EQ(IniFileChanged(doc.get()), 0);
    // A drive part longer than its field is refused too.
    const std::string colon = "/c/" + std::string(70, 'x') + ":y/f.ini";
    EXPECT_EQ(IniWriteFile(doc.get(), colon.c_str()), IniErrOpenWrite);
}

TEST(IniWriteFile, TheRememberedFileFollowsTheLastWrite) {
    vks_test::TempRoot root;
    root.writeFile(k_Target, k_OldContent);
    auto doc = newDoc();
    ASSERT_EQ(IniReadFile(doc.get(), k_Target), 0);
    ASSERT_EQ(IniWriteFile(doc.get(), "/c/zq-rt/system/copy.ini"), 0);
    EXPECT_EQ(IniFileChanged(doc.get()), 0);
    // The second element is the modification time. A moment 1000 seconds after the epoch surely
    // differs from what the handle recorded.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, root.hostPath(k_Target).c_str(), times, 0), 0);
    EXPECT_EQ(IniFileChanged(doc.get()), 0);  // the file read before is not watched any more
    ASSERT_EQ(utimensat(AT_FDCWD, root.hostPath("/c/zq-rt/system/copy.ini").c_str(), times, 0), 0);
    // The same touch on the watched file is noticed, which proves that the unchanged answer above
    // was no accident of the method.
    EXPECT_EQ(IniFileChanged(doc.get()), 1);
}

TEST(IniWriteFile, RunningOutOfMemoryLeavesTheTargetAlone) {
    vks_test::TempRoot root;
    root.writeFile(k_Target, k_OldContent);
    auto doc = registrationDocument(0);
    long needed = 0;
    {
        // A limit of 0 refuses nothing and only counts the allocations of one complete save.
        ini_test::HeapLimit counter(0);
        ASSERT_EQ(IniWriteFile(doc.get(), "/c/zq-rt/system/other.ini"), 0);
        needed = ini_test::HeapLimit::count();
    }
    ASSERT_GT(needed, 0);
    // Memory runs out at each allocation of the save in turn. This relies on a save to k_Target
    // making at least as many allocations as the counted one; otherwise the last rounds would
    // succeed and fail the check.
    for (long failFrom = 1; failFrom <= needed; ++failFrom) {
        ini_test::HeapLimit limit(failFrom);
        EXPECT_EQ(IniWriteFile(doc.get(), k_Target), IniErrNoMemory) << failFrom;
    }
    EXPECT_EQ(root.readFile(k_Target), k_OldContent);
    EXPECT_EQ(listing(root), (std::vector<std::string>{"other.ini", "vks.vkr"}));
}

TEST(PathParts, SplitsDriveAndDirectory) {
    const struct {
        const char* path;
        const char* drive;
        const char* directory;
        const char* temporary;
    } cases[] = {
        {"/c/zq-rt/system/vks.vkr", "", "/c/zq-rt/system/", "/c/zq-rt/system/ini$$0.TMP"},
        {"vks.vkr", "", "", "ini$$0.TMP"},
        {"host:/c/x.ini", "host:", "/c/", "host:/c/ini$$0.TMP"},
        {"C:\\dir\\sub/f.ini", "C:", "\\dir\\sub/", "C:\\dir\\sub/ini$$0.TMP"},
        {"/c/x:y/f.ini", "/c/x:", "y/", "/c/x:y/ini$$0.TMP"},
        {"/c/dir/a:b.ini", "/c/dir/a:", "", "/c/dir/a:ini$$0.TMP"},
    };
    // The drive reaches through the colon, even when a slash stands before it, and the directory
    // keeps its final slash of either kind. Drive, directory and ini$$0.TMP joined therefore give
    // a name beside the target.
    for (const auto& c : cases) {
        PathParts parts;
        ASSERT_TRUE(splitPathParts(c.path, &parts)) << c.path;
        EXPECT_STREQ(parts.drive, c.drive);
        EXPECT_STREQ(parts.directory, c.directory);
        char name[400];
        ASSERT_TRUE(temporaryName(parts, 0, name, sizeof name));
        EXPECT_STREQ(name, c.temporary);
    }
    PathParts parts;
    ASSERT_TRUE(splitPathParts("/d/f", &parts));
    char name[400];
    ASSERT_TRUE(temporaryName(parts, 999, name, sizeof name));
    EXPECT_STREQ(name, "/d/ini$$999.TMP");
    // The name needs 15 characters and a terminator; a buffer of 10 must be refused, not filled
    // with a cut-off name.
    EXPECT_FALSE(temporaryName(parts, 999, name, 10));
    // With its colon the drive has 63 characters here and still fits; the next line makes it 64,
    // which is one too many.
    EXPECT_TRUE(splitPathParts((std::string(62, 'x') + ":/f").c_str(), &parts));
    EXPECT_FALSE(splitPathParts((std::string(63, 'x') + ":/f").c_str(), &parts));
    // The directory part has 257 characters with both slashes, more than its field takes.
    EXPECT_FALSE(splitPathParts(("/" + std::string(255, 'd') + "/f").c_str(), &parts));
}

}  // namespace
