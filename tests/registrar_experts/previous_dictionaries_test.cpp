// The folder of previous dictionaries: made when missing, listed by the
// case-sensitive "*.out" pattern, handed out as heap copies and cleared.

#include "registrar/previous_dictionaries.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

// The trailing slash lets a bare name be appended, so "a.out" becomes
// "/c/zq-rt/system/Last/a.out", the full form the listing is expected to return.
const std::string k_Folder = "/c/zq-rt/system/Last/";

// Cuts each UTF-16 unit down to one char, which is faithful only for ASCII paths. The text must
// not be null, since the loop reads it at once.
std::string narrow(const WCHAR* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

// Directory order is unspecified, so the paths are sorted before a test compares them with a fixed
// list.
std::vector<std::string> sorted(const PathList& list) {
    std::vector<std::string> out;
    for (const zq::vyn::WideString& p : list) out.push_back(narrow(p.c_str()));
    std::sort(out.begin(), out.end());
    return out;
}

class PreviousDictionaries : public ::testing::Test {
protected:
    // Tests call this before any listing has made the folder, so it relies on writeFile creating
    // missing parent directories.
    void put(const std::string& name) { m_root.writeFile(k_Folder + name, "x"); }
    bool has(const std::string& name) const { return m_root.exists(k_Folder + name); }
    // Lists the folder and removes what was listed, as the interface does.
    static HRESULT removeListed() {
        PathList list;
        const HRESULT listed = listPreviousDictionaries(list);
        // The listing's result goes along with the list because it decides the outcome: S_FALSE
        // comes back unchanged and nothing is deleted.
        return removePreviousDictionaryFiles(list, listed);
    }

    vks_test::TempRoot m_root;
};

TEST_F(PreviousDictionaries, AMissingFolderIsMadeAndListsNothing) {
    PathList list;
    // S_FALSE is a success code too, so the exact value is compared; SUCCEEDED could not tell an
    // empty folder from a filled one.
    EXPECT_EQ(listPreviousDictionaries(list), S_FALSE);
    EXPECT_TRUE(list.empty());
    struct stat info;
    // A failed stat would leave info unset, so the test stops here before reading the mode.
    ASSERT_EQ(stat(m_root.hostPath(k_Folder).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(PreviousDictionaries, ListsTheOutFilesByTheirFullPaths) {
    put("a.out");
    put("b.out");
    put("notes.txt");
    put("A.OUT");
    put("c.out.bak");
    PathList list;
    EXPECT_EQ(listPreviousDictionaries(list), S_OK);
    EXPECT_EQ(sorted(list), (std::vector<std::string>{k_Folder + "a.out", k_Folder + "b.out"}));
}

TEST_F(PreviousDictionaries, AppendsToWhatTheListHolds) {
    put("a.out");
    PathList list;
    list.push_back(zq::vyn::WideString(u"/earlier"));
    EXPECT_EQ(listPreviousDictionaries(list), S_OK);
    // One entry was there before and one file matches, so 1 + 1 = 2; a listing that cleared the
    // list first would give 1.
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(PreviousDictionaries, AFileInPlaceOfTheFolderFails) {
    m_root.writeFile("/c/zq-rt/system/Last", "not a folder");
    PathList list;
    EXPECT_EQ(listPreviousDictionaries(list), E_FAIL);
    EXPECT_TRUE(list.empty());
    // A failed listing passes its E_FAIL through the removal, and the file standing in the
    // folder's place stays as it was.
    EXPECT_EQ(removePreviousDictionaryFiles(list, E_FAIL), E_FAIL);
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/Last"), "not a folder");
}

int mkdirMissingParent(const char*, mode_t) {
    errno = ENOENT;
    return -1;
}

TEST_F(PreviousDictionaries, AFolderThatMayNotBeMadeListsNothing) {
    // The foundation reports a missing parent as AccessDenied, which the
    // listing ignores.
    zqrtSetSyscall("mkdir", reinterpret_cast<zqrtSyscallPtr>(&mkdirMissingParent));
    PathList list;
    // EXPECT rather than ASSERT, so that a mismatch still reaches the reset below and the replaced
    // mkdir does not outlive this test.
    EXPECT_EQ(listPreviousDictionaries(list), S_FALSE);
    zqrtResetSyscalls();
}

TEST_F(PreviousDictionaries, HandsOutCopiesOfThePaths) {
    put("a.out");
    PathList list;
    const HRESULT listed = listPreviousDictionaries(list);
    ULONG count = 99;
    WCHAR** paths = nullptr;
    ASSERT_EQ(handOutPreviousDictionaries(list, listed, &count, &paths), S_OK);
    ASSERT_EQ(count, 1u);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(narrow(paths[0]), k_Folder + "a.out");
    // The copy must have its own storage, because the caller frees it while the list still owns
    // its string.
    EXPECT_NE(paths[0], list[0].c_str());
    // Each path is freed before the array, which holds the only pointers to them.
    vksFree(paths[0]);
    vksFree(paths);
}

TEST_F(PreviousDictionaries, HandsOutACountOfZeroAndNoArrayWhenThereIsNone) {
    PathList list;
    const HRESULT listed = listPreviousDictionaries(list);
    ULONG count = 99;
    // A non-null marker that is never dereferenced; finding it unchanged shows that the array
    // pointer is not written, although the count is set to 0.
    WCHAR** untouched = reinterpret_cast<WCHAR**>(&count);
    WCHAR** paths = untouched;
    EXPECT_EQ(handOutPreviousDictionaries(list, listed, &count, &paths), S_FALSE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(paths, untouched);
}

TEST_F(PreviousDictionaries, RemovingDeletesTheDictionariesAndTheRegistrationFile) {
    put("a.out");
    put("b.out");
    put("notes.txt");
    put("vks.vkr");
    EXPECT_EQ(removeListed(), S_OK);
    EXPECT_FALSE(has("a.out"));
    EXPECT_FALSE(has("b.out"));
    // This is the vks.vkr inside Last, which the "*.out" pattern does not list, so the removal
    // deletes it separately.
    EXPECT_FALSE(has("vks.vkr"));
    EXPECT_TRUE(has("notes.txt"));
}

TEST_F(PreviousDictionaries, RemovingWithoutRegistrationFileSucceeds) {
    put("a.out");
    EXPECT_EQ(removeListed(), S_OK);
    EXPECT_FALSE(has("a.out"));
}

TEST_F(PreviousDictionaries, RemovingWithoutDictionariesLeavesTheRegistrationFile) {
    put("vks.vkr");
    EXPECT_EQ(removeListed(), S_FALSE);
    EXPECT_TRUE(has("vks.vkr"));
}

TEST_F(PreviousDictionaries, ADictionaryThatCannotBeDeletedFailsAfterTryingTheRest) {
    // A directory named like a dictionary is listed but cannot be unlinked.
    m_root.writeFile(k_Folder + "stuck.out/inside", "x");
    put("a.out");
    put("z.out");
    put("vks.vkr");
    PathList list;
    const HRESULT listed = listPreviousDictionaries(list);
    // The three are stuck.out, a.out and z.out. Without the directory among them, the failed
    // deletion would not be exercised.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(removePreviousDictionaryFiles(list, listed), E_FAIL);
    EXPECT_FALSE(has("a.out"));
    EXPECT_FALSE(has("z.out"));
    EXPECT_TRUE(has("stuck.out/inside"));
    // One failed deletion is enough to keep the registration file, even though the other
    // dictionaries are gone.
    EXPECT_TRUE(has("vks.vkr"));
}

}  // namespace
