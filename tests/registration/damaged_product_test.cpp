// A product file that does not hold a whole product -- cut short by a read
// error, in an encoding the reader does not take, unreadable, or without a
// single section -- is not merged: what it brought before stays, no stamp
// is recorded for it, so a later construction tries it again, and one error
// line names it and the reason.  A whole newer file is then merged as usual.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registration/merge_run.h"
#include "support/file_call_faults.h"
#include "support/read_fault.h"

namespace {

using vks_test::k_Billennium;
using vks_test::runMerge;
using vks_test::tracedBy;
using vks_test::valueOf;

const std::string k_Installed =
    "[ZULComponents]\nx=x\n[x]\nIdentifier={D0000001-0000-0000-0000-000000000001}\n"
    "FileName=x\nSchemaVersion=1\n";
const std::string k_Upgraded =
    "[ZULComponents]\ny=y\n[y]\nIdentifier={D0000002-0000-0000-0000-000000000002}\n"
    "FileName=y\nSchemaVersion=2\n";

struct DamageCase {
    const char* name;
    std::string bytes;
    // Opens of the file for reading are refused, as for a user without the
    // right to read it (tests may run as root).
    bool openRefused;
    // Reads of the file fail after this many bytes (0: they do not fail).
    size_t readFailsAfter;
    std::string error;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

std::string notMerged(const std::string& reason, int result) {
    return "Error: Product registration file /c/zq-rt/system/a.vkr is not merged: " + reason +
           ", result = " + std::to_string(result) + "; what it brought before stays";
}

std::vector<std::string> errorsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> errors;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
                 [](const std::string& line) { return line.rfind("Error:", 0) == 0; });
    return errors;
}

bool endsWith(const char* text, const char* end) {
    const size_t length = strlen(text);
    const size_t endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

int openRefusingTheProduct(const char* path, int flags, mode_t mode) {
    if ((flags & O_ACCMODE) == O_RDONLY && endsWith(path, "/a.vkr")) {
        errno = EACCES;
        return -1;
    }
    return vks_test::hostSyscall<int (*)(const char*, int, mode_t)>("open")(path, flags, mode);
}

class DamagedProduct : public testing::TestWithParam<DamageCase> {
protected:
    void damage() { dir.writeProduct("a.vkr", GetParam().bytes, k_Billennium + 10); }

    // One merge over the damaged file: its lines, and the writes it made.
    std::vector<std::string> mergeDamaged(int& writes) {
        std::unique_ptr<vks_test::ReadFailingPartWay> fault;
        if (GetParam().readFailsAfter != 0) {
            fault =
                std::make_unique<vks_test::ReadFailingPartWay>("/a.vkr", GetParam().readFailsAfter);
        }
        if (GetParam().openRefused) vks_test::replaceSyscall("open", &openRefusingTheProduct);
        const std::vector<std::string> lines = tracedBy([&] { runMerge(&writes); });
        zqrtSetSyscall("open", nullptr);
        return lines;
    }

    vks_test::SystemDirectory dir;
};

TEST_P(DamagedProduct, KeepsWhatItBroughtUntilAWholeNewerFileComes) {
    dir.writeProduct("a.vkr", k_Installed);
    runMerge();
    const std::string installed = dir.registration();
    damage();
    // Tried again at every construction, each time with its error line.
    for (int construction = 0; construction < 2; ++construction) {
        int writes = -1;
        const std::vector<std::string> lines = mergeDamaged(writes);
        EXPECT_EQ(errorsOf(lines), std::vector<std::string>{GetParam().error});
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(dir.registration(), installed);
    }
    dir.writeProduct("a.vkr", k_Upgraded, k_Billennium + 20);
    int writes = -1;
    auto document = runMerge(&writes);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(IniSectionExists(document->handle(), "x"), 0);
    EXPECT_EQ(valueOf(*document, "y", "FragmentRegistered"), "23");
    EXPECT_EQ(valueOf(*document, "Registration", "/c/zq-rt/system/a.vkr"), "1357595136 29440209");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedProduct,
    testing::Values(
        DamageCase{"ReadFailsPartWay", k_Upgraded, false, 20,
                   notMerged("it could not be read to its end", -5002)},
        DamageCase{"Utf16", std::string("\xFF\xFE[\0y\0]\0", 8), false, 0,
                   notMerged("its encoding (UTF-16 or UTF-32) is not one the reader takes", -3)},
        DamageCase{"Utf32", std::string("\0\0\xFE\xFF[y]\n", 8), false, 0,
                   notMerged("its encoding (UTF-16 or UTF-32) is not one the reader takes", -3)},
        DamageCase{"Unreadable", k_Upgraded, true, 0, notMerged("it cannot be read", -5001)},
        DamageCase{"Empty", "", false, 0, notMerged("it holds no section", 0)},
        DamageCase{"OnlyComments", "; being copied\n# still\n", false, 0,
                   notMerged("it holds no section", 0)},
        DamageCase{"EntriesWithoutASection", "y=y\n", false, 0,
                   notMerged("it holds no section", 0)}));

}  // namespace
