// Whether a product file still exists is answered by the listing of the
// directory for every path the listing covers: a construction stats each
// product file once, relative to the directory, and never again for its
// components.  Paths the case-sensitive "*.vkr" listing does not cover (a
// name in capitals, another directory) are asked about as before, and a
// listing that could not be read to its end answers for nothing, so no
// component goes for a file that was merely not listed.

#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "ini/ini.h"
#include "registrar/didevur_registrar_fixture.h"
#include "support/system_directory.h"
#include "support/file_call_faults.h"

namespace {

using vks_test::construct;

// A product of expert components, each with an identifier of its own.
std::string productText(std::initializer_list<const char*> components) {
    std::string list = "[ZULComponents]\n";
    std::string sections;
    int n = 0;
    for (const char* component : components) {
        list += std::string(component) + "=" + component + "\n";
        sections += "[" + std::string(component) +
                    "]\nIdentifier={0000000A-0000-4000-8000-00000000000" + std::to_string(++n) +
                    "}\nFileName=" + component + ".vke\n";
    }
    return list + sections;
}

// A product writes a contents entry of its own, for a component it does not
// list: its section stays as long as the file the entry names exists.
std::string foreignEntry(const std::string& path) {
    return "[foreign]\nIdentifier={0000000F-0000-4000-8000-000000000000}\nFileName=foreign.vke\n"
           "[VKRContentsSection]\nforeign=" +
           path + "\n";
}

bool inRegistration(const char* section, const char* key = nullptr) {
    IniHandle* document = IniNew(1);
    IniReadFile(document, vks_test::k_RegistrationFile);
    const bool found = key != nullptr ? IniEntryExists(document, section, key) == 1
                                      : IniSectionExists(document, section) == 1;
    IniDispose(document);
    return found;
}

bool registered(const char* component) { return inRegistration("ZULComponents", component); }

// --- The stats of an unchanged construction ---------------------------------

int s_pathStats = 0;
int s_relativeStats = 0;

bool namesProduct(const char* path) {
    const size_t length = strlen(path);
    return length > 4 && strcmp(path + length - 4, ".vkr") == 0 &&
           strstr(path, "vks.vkr") == nullptr;
}

int countingStat(const char* path, struct stat* info) {
    if (namesProduct(path)) ++s_pathStats;
    return vks_test::hostSyscall<int (*)(const char*, struct stat*)>("stat")(path, info);
}

int countingFstatat(int directory, const char* path, struct stat* info, int flags) {
    if (namesProduct(path)) ++s_relativeStats;
    return vks_test::hostSyscall<int (*)(int, const char*, struct stat*, int)>("fstatat")(
        directory, path, info, flags);
}

TEST(ProductListing, AnUnchangedConstructionStatsEachProductOnceRelativeToItsDirectory) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", productText({"a1", "a2"}));
    dir.writeProduct("b.vkr", productText({"b1"}));
    construct();
    s_pathStats = 0;
    s_relativeStats = 0;
    vks_test::replaceSyscall("stat", countingStat);
    vks_test::replaceSyscall("fstatat", countingFstatat);
    construct();
    zqrtResetSyscalls();
    EXPECT_EQ(s_relativeStats, 2);
    EXPECT_EQ(s_pathStats, 0);
    EXPECT_TRUE(registered("a2"));
}

// --- Paths the listing covers and paths it does not -------------------------

struct ExistenceCase {
    const char* name;
    // The path the foreign contents entry names, and whether a file is there.
    const char* entryPath;
    bool fileThere;
};

// Names the row in the test's output.
void PrintTo(const ExistenceCase& row, std::ostream* out) { *out << row.name; }

class ForeignEntry : public ::testing::TestWithParam<ExistenceCase> {};

TEST_P(ForeignEntry, StaysExactlyWhileTheFileItNamesExists) {
    const ExistenceCase& c = GetParam();
    vks_test::SystemDirectory dir;
    if (c.fileThere) dir.root().writeFile(c.entryPath, "[x]\n");
    dir.writeProduct("z.vkr", foreignEntry(c.entryPath));
    construct();
    EXPECT_EQ(inRegistration("foreign"), c.fileThere);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ForeignEntry,
    ::testing::Values(ExistenceCase{"CapitalsPresent", "/c/zq-rt/system/x.VKR", true},
                      ExistenceCase{"CapitalsAbsent", "/c/zq-rt/system/x.VKR", false},
                      ExistenceCase{"ListedNamePresent", "/c/zq-rt/system/y.vkr", true},
                      ExistenceCase{"ListedNameAbsent", "/c/zq-rt/system/y.vkr", false},
                      ExistenceCase{"OtherDirectoryPresent", "/c/zq-rt/other/y.vkr", true},
                      ExistenceCase{"OtherDirectoryAbsent", "/c/zq-rt/other/y.vkr", false}),
    [](const ::testing::TestParamInfo<ExistenceCase>& info) {
        return std::string(info.param.name);
    });

// --- A listing cut short -----------------------------------------------------

// The directory gives its first entry, then fails.
int s_entriesGiven = 0;

struct dirent* failingAfterFirst(DIR* directory) {
    if (s_entriesGiven > 0) {
        errno = EIO;
        return nullptr;
    }
    struct dirent* entry = vks_test::hostSyscall<struct dirent* (*)(DIR*)>("readdir")(directory);
    if (entry != nullptr && namesProduct(entry->d_name)) ++s_entriesGiven;
    return entry;
}

TEST(ProductListing, CutShortTakesNoComponentAwayFromAFileThatIsThere) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", productText({"a1"}));
    dir.writeProduct("b.vkr", productText({"b1"}));
    construct();
    s_entriesGiven = 0;
    vks_test::replaceSyscall("readdir", failingAfterFirst);
    construct();
    zqrtResetSyscalls();
    EXPECT_TRUE(registered("a1"));
    EXPECT_TRUE(registered("b1"));
}

}  // namespace
