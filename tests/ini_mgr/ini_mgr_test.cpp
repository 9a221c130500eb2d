// The INI manager on files: creation, saves in order and whole, bounded
// copies, the lock held for the manager's life, digest checks, and files
// whose reading stopped early.

#include "ini_mgr/vks_ini_mgr.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/osdep/named_event.h"
#include "foundation/string_base.h"
#include "ini_mgr/ini_mgr_lock_name.h"
#include "foundation/md5vks.h"
#include "support/file_call_faults.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

// The directory that listing() reads; k_Settings lies in it, so files left beside the settings
// show up there.
constexpr char k_Directory[] = "/c/zq-rt/system";
constexpr char k_Settings[] = "/c/zq-rt/system/zul.ini";

// Sorted because directory iteration has no defined order. Tests compare the whole result, which
// makes a forgotten temporary file fail them.
std::vector<std::string> listing(const vks_test::TempRoot& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.hostPath(k_Directory))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The plain way of opening: the file is loaded and not just locked, no digest is expected, and
// closing does not save. A change therefore reaches the file only through an explicit save.
std::unique_ptr<CvksIniMgr> open(const char* path = k_Settings) {
    return std::make_unique<CvksIniMgr>(path, false, nullptr, false);
}

// Whether the lock of path is free now; it is left as it was found.
bool lockIsFree(const char* path) {
    zq::vyn::osdep::NamedEvent lock(zq::vyn::WideString(iniMgrLockName(path).c_str()), false, true);
    if (!lock.tryWait()) return false;
    // A successful tryWait has taken the lock, so it must be given back here; otherwise the next
    // manager of this path would wait for it.
    lock.set();
    return true;
}

// Slashes, backslashes, colons and dots go, a hyphen stays, and letters become upper case. Paths
// that differ only in these respects therefore share one lock name.
TEST(IniMgrLockName, DropsSeparatorsAndDotsAndUpperCases) {
    EXPECT_EQ(iniMgrLockName("/c/zq-rt/system/vksjar.ini"), "CZQ-RTSYSTEMVKSJARINI");
    EXPECT_EQ(iniMgrLockName("c:\\Zq\\a.b.ini"), "CZQABINI");
    EXPECT_EQ(iniMgrLockName(""), "");
}

TEST(CvksIniMgr, MissingFileIsCreatedEmptyAndFirstSaveWritesIt) {
    vks_test::TempRoot root;
    {
        auto mgr = open();
        // Opening alone creates the file, before any save.
        EXPECT_TRUE(root.exists(k_Settings));
        EXPECT_EQ(root.readFile(k_Settings), "");
        EXPECT_EQ(mgr->Save(), S_OK);
        EXPECT_EQ(root.readFile(k_Settings), "");
    }
    {
        auto mgr = open("/c/zq-rt/system/new.ini");
        EXPECT_EQ(mgr->SetValue("S", "k", "v", 0), S_OK);
        EXPECT_EQ(mgr->Save(), S_OK);
    }
    EXPECT_EQ(root.readFile("/c/zq-rt/system/new.ini"), "[S]\nk = v\n");
    // Both blocks share one root, so the file from the first is still there; two names and no
    // third also show that the save left no temporary file.
    EXPECT_EQ(listing(root), (std::vector<std::string>{"new.ini", "zul.ini"}));
}

// Order is by byte value, so B (0x42) comes before a (0x61) although a was set first. Quotes in
// the text given to SetValue do not count: "bare" with flag 0 is saved without them.
TEST(CvksIniMgr, SavesSectionsAndKeysInByteOrderAndQuotesByTheFlag) {
    vks_test::TempRoot root;
    auto mgr = open();
    mgr->SetValue("S", "b", "2", 0);
    mgr->SetValue("S", "a", "\"one\"", 1);
    mgr->SetValue("R", "x", "\"bare\"", 0);
    mgr->SetValue("S", "B", "upper", 1);
    ASSERT_EQ(mgr->Save(), S_OK);
    EXPECT_EQ(root.readFile(k_Settings), "[R]\nx = bare\n[S]\nB = \"upper\"\na = \"one\"\nb = 2\n");
    // Replacing a value keeps the entry's place and takes the new flag.
    mgr->SetValue("S", "a", "1", 0);
    ASSERT_EQ(mgr->Save(), S_OK);
    EXPECT_EQ(root.readFile(k_Settings), "[R]\nx = bare\n[S]\nB = \"upper\"\na = 1\nb = 2\n");
}

TEST(CvksIniMgr, ACleanDocumentLeavesTheFileAlone) {
    vks_test::TempRoot root;
    // The blank line and the extra spaces are there to reveal a write: the manager's own form
    // would be k = v directly under the header. Finding them intact after Save proves that an
    // unchanged document is not written.
    root.writeFile(k_Settings, "[S]\n\nk   =   v\n");
    auto mgr = open();
    char value[8];
    EXPECT_EQ(mgr->GetValue("S", "k", value, sizeof value), S_OK);
    EXPECT_STREQ(value, "v");
    EXPECT_EQ(mgr->Save(), S_OK);
    EXPECT_EQ(root.readFile(k_Settings), "[S]\n\nk   =   v\n");
}

// The size counts the terminating zero, so size 2 gives one character, size 4 gives "Rem" and size
// 1 gives an empty string. A shortened copy still answers S_OK, so the result does not tell a
// caller that text was cut.
TEST(CvksIniMgr, GetValueAndGetEntryNameCopyWithinTheBuffer) {
    vks_test::TempRoot root;
    root.writeFile(k_Settings,
                   "[STORAGE]\nRemoteServerEnabled = 0000000000000000\nlong = abcdef\n");
    auto mgr = open();
    char buffer[8];
    // Filled with x so that a byte written past the given size can be seen: after the copy of size
    // 2, buffer[2] must still be x.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(mgr->GetValue("STORAGE", "RemoteServerEnabled", buffer, 2), S_OK);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(buffer[2], 'x');
    EXPECT_EQ(mgr->GetValue("STORAGE", "long", buffer, 1), S_OK);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(mgr->GetValue("STORAGE", "long", buffer, sizeof buffer), S_OK);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(mgr->GetEntryName("STORAGE", 1, buffer, 4), S_OK);
    EXPECT_STREQ(buffer, "Rem");

    // A null argument or a size of zero is E_POINTER, while a name that is not found is E_FAIL.
    // The last two rows differ from the stored names only in case, so lookup is case-sensitive.
    const struct {
        HRESULT result;
        const char* section;
        const char* key;
        char* buffer;
        uint32_t size;
    } gets[] = {
        {E_POINTER, nullptr, "long", buffer, 8},    {E_POINTER, "STORAGE", nullptr, buffer, 8},
        {E_POINTER, "STORAGE", "long", nullptr, 8}, {E_POINTER, "STORAGE", "long", buffer, 0},
        {E_FAIL, "storage", "long", buffer, 8},     {E_FAIL, "STORAGE", "Long", buffer, 8},
    };
    for (const auto& g : gets)
        EXPECT_EQ(mgr->GetValue(g.section, g.key, g.buffer, g.size), g.result);
}

// Positions start at 1 and follow the sorted keys, not the file: c, a, b in the file gives a at 1
// and c at 3. Anything below 1 answers the first entry, and anything past the last one is E_FAIL,
// which is what ends a loop over the names.
TEST(CvksIniMgr, EntryNamesByPositionAndCounts) {
    vks_test::TempRoot root;
    root.writeFile(k_Settings, "[S]\nc = 3\na = 1\nb = 2\n[E]\n");
    auto mgr = open();
    EXPECT_EQ(mgr->GetEntryCount("S"), 3u);
    EXPECT_EQ(mgr->GetEntryCount("E"), 0u);
    EXPECT_EQ(mgr->GetEntryCount("none"), 0u);
    // The return value is a count and has no room for an error, so a null or unknown section gives
    // 0, just like an empty one.
    EXPECT_EQ(mgr->GetEntryCount(nullptr), 0u);
    const struct {
        int32_t position;
        HRESULT result;
        const char* name;
    } cases[] = {{-7, S_OK, "a"}, {0, S_OK, "a"},  {1, S_OK, "a"},         {2, S_OK, "b"},
                 {3, S_OK, "c"},  {4, E_FAIL, ""}, {INT32_MAX, E_FAIL, ""}};
    for (const auto& c : cases) {
        char name[8] = "";
        EXPECT_EQ(mgr->GetEntryName("S", c.position, name, sizeof name), c.result) << c.position;
        if (c.result == S_OK) {
            EXPECT_STREQ(name, c.name);
        }
    }
    char name[8];
    // An empty section has no first entry, so even position 1 fails.
    EXPECT_EQ(mgr->GetEntryName("E", 1, name, sizeof name), E_FAIL);
    EXPECT_EQ(mgr->GetEntryName("none", 1, name, sizeof name), E_FAIL);
    EXPECT_EQ(mgr->GetEntryName(nullptr, 1, name, sizeof name), E_POINTER);
    EXPECT_EQ(mgr->GetEntryName("S", 1, nullptr, sizeof name), E_POINTER);
}

TEST(CvksIniMgr, RemovingEntriesAndSections) {
    vks_test::TempRoot root;
    root.writeFile(k_Settings, "[S]\na = 1\nb = 2\n[T]\nt = 1\n");
    {
        auto mgr = open();
        EXPECT_EQ(mgr->SectionExists("S"), S_OK);
        EXPECT_EQ(mgr->SectionExists("s"), E_FAIL);
        EXPECT_EQ(mgr->SectionExists(nullptr), E_POINTER);
        EXPECT_EQ(mgr->RemoveEntry("S", "a"), S_OK);
        // The same removal a second time fails, as does one in an unknown section; E_POINTER is
        // kept for null arguments.
        EXPECT_EQ(mgr->RemoveEntry("S", "a"), E_FAIL);
        EXPECT_EQ(mgr->RemoveEntry("X", "a"), E_FAIL);
        EXPECT_EQ(mgr->RemoveEntry(nullptr, "a"), E_POINTER);
        EXPECT_EQ(mgr->RemoveSection("T"), S_OK);
        EXPECT_EQ(mgr->RemoveSection("T"), E_FAIL);
        EXPECT_EQ(mgr->RemoveSection(nullptr), E_POINTER);
        // The refused calls must not leave anything behind: the file checked below has neither k
        // nor a new section.
        EXPECT_EQ(mgr->SetValue(nullptr, "k", "v", 0), E_POINTER);
        EXPECT_EQ(mgr->SetValue("S", nullptr, "v", 0), E_POINTER);
        EXPECT_EQ(mgr->SetValue("S", "k", nullptr, 0), E_POINTER);
        EXPECT_EQ(mgr->Save(), S_OK);
    }
    EXPECT_EQ(root.readFile(k_Settings), "[S]\nb = 2\n");

    // A failed removal in an existing section still counts as a change.
    root.writeFile(k_Settings, "[S]\n\nb = 2\n");
    {
        auto mgr = open();
        EXPECT_EQ(mgr->RemoveEntry("S", "none"), E_FAIL);
        EXPECT_EQ(mgr->Save(), S_OK);
    }
    // The blank line is gone, so the save did write the file although no entry was removed.
    EXPECT_EQ(root.readFile(k_Settings), "[S]\nb = 2\n");
}

// The fourth constructor argument makes the destructor save. The inner blocks matter, since the
// file is read only after the manager is gone; with false, the change to w is dropped and v stays.
TEST(CvksIniMgr, SaveOnCloseWritesADirtyDocument) {
    vks_test::TempRoot root;
    {
        CvksIniMgr mgr(k_Settings, false, nullptr, true);
        mgr.SetValue("S", "k", "v", 1);
    }
    EXPECT_EQ(root.readFile(k_Settings), "[S]\nk = \"v\"\n");
    {
        CvksIniMgr mgr(k_Settings, false, nullptr, false);
        mgr.SetValue("S", "k", "w", 1);
    }
    EXPECT_EQ(root.readFile(k_Settings), "[S]\nk = \"v\"\n");
}

// The lock is taken in the constructor and released in the destructor, one for each lock name, so
// a manager of zul.ini does not hold up one of vksjar.ini.
TEST(CvksIniMgr, HoldsTheLockOfItsPathForItsLife) {
    vks_test::TempRoot root;
    EXPECT_TRUE(lockIsFree(k_Settings));
    {
        auto mgr = open();
        EXPECT_FALSE(lockIsFree(k_Settings));
        EXPECT_TRUE(lockIsFree("/c/zq-rt/system/vksjar.ini"));
    }
    EXPECT_TRUE(lockIsFree(k_Settings));
    {
        // With the second argument true the manager only takes the lock: the file is not created
        // on opening, nor on closing, even though saving on close is asked for.
        CvksIniMgr lockOnly("/c/zq-rt/system/other.ini", true, nullptr, true);
        EXPECT_FALSE(lockIsFree("/c/zq-rt/system/other.ini"));
        EXPECT_FALSE(root.exists("/c/zq-rt/system/other.ini"));
    }
    EXPECT_TRUE(lockIsFree("/c/zq-rt/system/other.ini"));
    EXPECT_FALSE(root.exists("/c/zq-rt/system/other.ini"));
}

TEST(CvksIniMgr, ChecksTheExpectedDigest) {
    vks_test::TempRoot root;
    const std::string content = "[S]\nk = v\n";
    root.writeFile(k_Settings, content);
    uint8_t digest[k_DigestSize];
    Cmd5vks::Digest(content.data(), content.size(), digest);
    {
        CvksIniMgr mgr(k_Settings, false, digest, false);
        char value[4];
        EXPECT_EQ(mgr.GetValue("S", "k", value, sizeof value), S_OK);
    }
    // One flipped bit is enough for a mismatch. The opening must then throw, and the file must
    // stay as it was.
    digest[15] ^= 1;
    EXPECT_THROW(CvksIniMgr(k_Settings, false, digest, false), zq::vyn::exception::FileReadFailed);
    // The failed opener gave the lock back.
    EXPECT_TRUE(lockIsFree(k_Settings));
    EXPECT_EQ(root.readFile(k_Settings), content);
}

TEST(CvksIniMgr, APathThatIsNoFileCannotBeLoaded) {
    vks_test::TempRoot root;
    // A directory stands where the file should be, so the path exists but cannot be read. The call
    // goes straight to the host and therefore needs the translated path.
    ASSERT_EQ(mkdir(root.hostPath("/c/zq-rt/system/vksjar.ini").c_str(), 0755), 0);
    EXPECT_THROW(CvksIniMgr("/c/zq-rt/system/vksjar.ini", false, nullptr, true),
                 zq::vyn::exception::FileReadFailed);
    // A destructor does not run for an object whose constructor threw, so the constructor has to
    // release the lock itself.
    EXPECT_TRUE(lockIsFree("/c/zq-rt/system/vksjar.ini"));
    EXPECT_THROW(CvksIniMgr(nullptr, false, nullptr, false), zq::vyn::exception::InvalidArgument);
}

TEST(CvksIniMgr, SaveAndDigestGivesTheDigestOfTheSavedFile) {
    vks_test::TempRoot root;
    auto mgr = open();
    mgr->SetValue("S", "k", "v", 0);
    uint8_t* digest = nullptr;
    // On success the caller receives an allocated digest and must release it with vksFree. It is
    // compared with one computed from the bytes read back from the file, not from the document in
    // memory.
    ASSERT_EQ(mgr->SaveAndDigest(&digest), S_OK);
    ASSERT_NE(digest, nullptr);
    uint8_t expected[k_DigestSize];
    const std::string saved = root.readFile(k_Settings);
    EXPECT_EQ(saved, "[S]\nk = v\n");
    Cmd5vks::Digest(saved.data(), saved.size(), expected);
    EXPECT_EQ(memcmp(digest, expected, k_DigestSize), 0);
    vksFree(digest);
    EXPECT_EQ(mgr->SaveAndDigest(nullptr), E_POINTER);
}

// A file whose reading stopped early is kept whole beside itself before the
// first save over it, and the saved file holds what was read plus the change.
TEST(CvksIniMgr, FileReadOnlyInPartIsCopiedBeforeItIsSaved) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/vkstrace.txt", "1");
    // Reading stops at the line with the semicolon, so Cookie is known and Endpoint, which follows
    // it, is not.
    const std::string original = "[STORAGE]\nCookie = 7\n; hand-written note\nEndpoint = 61900\n";
    root.writeFile(k_Settings, original);
    // A copy from earlier is already there, to show that it survives a save without changes and is
    // replaced by the first real one.
    root.writeFile("/c/zq-rt/system/zul.ini.bad", "older copy");
    {
        auto mgr = open();
        char value[8];
        EXPECT_EQ(mgr->GetValue("STORAGE", "Cookie", value, sizeof value), S_OK);
        EXPECT_EQ(mgr->GetValue("STORAGE", "Endpoint", value, sizeof value), E_FAIL);
        EXPECT_EQ(mgr->Save(), S_OK);  // not changed: nothing is written
        EXPECT_EQ(root.readFile("/c/zq-rt/system/zul.ini.bad"), "older copy");
        mgr->SetValue("STORAGE", "Cookie", "8", 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(mgr->Save(), S_OK);
        const std::string traced = testing::internal::GetCapturedStdout();
        EXPECT_NE(traced.find("trace 0"), std::string::npos);
        EXPECT_NE(traced.find(k_Settings), std::string::npos);
        EXPECT_NE(traced.find("/c/zq-rt/system/zul.ini.bad"), std::string::npos);
        // One line feed means one trace line, and that line names both the settings file and its
        // copy.
        EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 1);
        // Later saves of the same manager keep the copy as it is.
        mgr->SetValue("STORAGE", "Cookie", "9", 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(mgr->Save(), S_OK);
        // No output, as no second copy is made. Copying again would replace the original with the
        // already shortened file, which holds only Cookie = 8 by now.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(root.readFile("/c/zq-rt/system/zul.ini.bad"), original);
    // Endpoint and the note are no longer in the saved file; the copy is the only place that still
    // has them.
    EXPECT_EQ(root.readFile(k_Settings), "[STORAGE]\nCookie = 9\n");
    EXPECT_EQ(listing(root), (std::vector<std::string>{"vkstrace.txt", "zul.ini", "zul.ini.bad"}));
}

// The file may not be written for the manager's whole life, whoever runs
// the test.
TEST(CvksIniMgr, AFileThatMayNotBeUpdatedIsNotReplaced) {
    vks_test::TempRoot root;
    root.writeFile(k_Settings, "[S]\nk = v\n");
    zqrtSetSyscall("access", reinterpret_cast<zqrtSyscallPtr>(vks_test::refuseWriteAccess));
    auto mgr = open();
    mgr->SetValue("S", "k", "w", 0);
    // Saving ends in a rename, which asks for rights on the directory and not on the file it
    // replaces, so a read-only file would not stop it. The access check has to refuse the save.
    EXPECT_EQ(mgr->Save(), E_FAIL);
    // Closed before the real calls come back, so the refusal covers the destructor as well.
    mgr.reset();
    zqrtResetSyscalls();
    EXPECT_EQ(root.readFile(k_Settings), "[S]\nk = v\n");
    EXPECT_EQ(listing(root), std::vector<std::string>{"zul.ini"});
}

// A file that could not be updated when the manager was opened is read all
// the same (a read-only file answers what it holds); should it become
// writable by the time of the save, the save writes the whole document and
// loses nothing of the file.
TEST(CvksIniMgr, AFileThatMayNotBeUpdatedIsReadWhole) {
    vks_test::TempRoot root;
    root.writeFile(k_Settings, "[S]\nk = v\n[Other]\nkept = 1\n");
    zqrtSetSyscall("access", reinterpret_cast<zqrtSyscallPtr>(vks_test::refuseWriteAccess));
    auto mgr = open();
    // Only the opening sees the refusal. Save must ask again instead of relying on the answer from
    // then, and here it succeeds.
    zqrtResetSyscalls();
    char value[8];
    EXPECT_EQ(mgr->GetValue("Other", "kept", value, sizeof value), S_OK);
    EXPECT_STREQ(value, "1");
    mgr->SetValue("S", "k", "w", 0);
    EXPECT_EQ(mgr->Save(), S_OK);
    mgr.reset();
    EXPECT_EQ(root.readFile(k_Settings), "[Other]\nkept = 1\n[S]\nk = w\n");
}

// File calls that fail in the middle of a save.
ssize_t writingHalf(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static bool s_second = false;
    // Flips at each call: the first finds it true and passes data on, the second finds it false
    // and fails with ENOSPC. Being static, it keeps its state between saves.
    s_second = !s_second;
    if (!s_second) {
        errno = ENOSPC;
        return -1;
    }
    // Half of the count makes a short write, for example 504 of 1009 bytes, so the writer has to
    // call again for the rest and meets the error. A count of 1 is kept, since half of it would be
    // 0.
    return reinterpret_cast<Write>(zqrtGetSyscall("write"))(fd, buffer,
                                                            count > 1 ? count / 2 : count);
}

// Save can fail while writing, syncing or renaming. Each row replaces one of these calls in a
// fresh root and expects the same outcome: E_FAIL, the old content, and no temporary file.
TEST(CvksIniMgr, AFailedSaveLeavesTheFileAndRetries) {
    const struct {
        const char* call;
        zqrtSyscallPtr replacement;
    } faults[] = {
        {"write", reinterpret_cast<zqrtSyscallPtr>(writingHalf)},
        {"fsync", reinterpret_cast<zqrtSyscallPtr>(vks_test::failingFsync<EIO>)},
        {"rename", reinterpret_cast<zqrtSyscallPtr>(vks_test::refusedRename<EXDEV>)},
    };
    for (const auto& fault : faults) {
        vks_test::TempRoot root;
        root.writeFile(k_Settings, "[S]\nk = old\n");
        auto mgr = open();
        mgr->SetValue("S", "k", std::string(1000, 'n').c_str(), 0);
        zqrtSetSyscall(fault.call, fault.replacement);
        EXPECT_EQ(mgr->Save(), E_FAIL) << fault.call;
        // The real calls must be back before the second Save, which is expected to succeed without
        // the value being set again.
        zqrtResetSyscalls();
        EXPECT_EQ(root.readFile(k_Settings), "[S]\nk = old\n") << fault.call;
        EXPECT_EQ(listing(root), std::vector<std::string>{"zul.ini"}) << fault.call;
        // The document stays dirty, so the next save writes it.
        EXPECT_EQ(mgr->Save(), S_OK) << fault.call;
        EXPECT_EQ(root.readFile(k_Settings), "[S]\nk = " + std::string(1000, 'n') + "\n");
    }
}

TEST(OpenIniMgr, OpensByWidePathAndSaves) {
    vks_test::TempRoot root;
    CvksIniMgr* mgr = nullptr;
    ASSERT_EQ(OpenIniMgr(u"/c/zq-rt/system/zul.ini", &mgr), S_OK);
    ASSERT_NE(mgr, nullptr);
    mgr->SetValue("S", "k", "v", 0);
    EXPECT_EQ(SaveIniMgr(nullptr, mgr), S_OK);
    // The manager from OpenIniMgr belongs to the caller; deleting it also releases the lock on the
    // path.
    delete mgr;
    EXPECT_EQ(root.readFile(k_Settings), "[S]\nk = v\n");
    EXPECT_EQ(OpenIniMgr(nullptr, &mgr), E_POINTER);
    EXPECT_EQ(OpenIniMgr(u"/c/zq-rt/system/zul.ini", nullptr), E_POINTER);
    // The null manager is what is refused: the first argument was null in the successful call
    // above too.
    EXPECT_EQ(SaveIniMgr(nullptr, nullptr), E_POINTER);
}

}  // namespace
