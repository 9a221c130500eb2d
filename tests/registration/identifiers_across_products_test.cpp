// The check of shared identifiers over the products of one construction:
// a product merged later is told of an identifier that a product merged
// earlier in the same construction brought or gave, and of none that an
// earlier product took away.  The directory is listed in the order of the
// names here, so that the products are merged in a known order.

#include <dirent.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "registration/merge_run.h"
#include "support/file_call_faults.h"

namespace {

using vks_test::runMerge;
using vks_test::tracedBy;

// readdir giving a directory's entries sorted by name.
std::vector<struct dirent> s_sorted;
size_t s_next = 0;
DIR* s_listed = nullptr;

struct dirent* sortedReaddir(DIR* directory) {
    if (directory != s_listed) {
        s_listed = directory;
        s_sorted.clear();
        s_next = 0;
        using Readdir = struct dirent* (*)(DIR*);
        while (struct dirent* entry = vks_test::hostSyscall<Readdir>("readdir")(directory)) {
            s_sorted.push_back(*entry);
        }
        std::sort(s_sorted.begin(), s_sorted.end(),
                  [](const struct dirent& a, const struct dirent& b) {
                      return strcmp(a.d_name, b.d_name) < 0;
                  });
    }
    return s_next < s_sorted.size() ? &s_sorted[s_next++] : nullptr;
}

constexpr char k_Id1[] = "Identifier={00000000-0000-0000-0000-000000000001}\n";
constexpr char k_Id2[] = "Identifier={00000000-0000-0000-0000-000000000002}\n";

std::string listed(const std::string& name, const char* identifier) {
    return "[ZULComponents]\n" + name + "=" + name + "\n[" + name + "]\n" + identifier +
           "FileName=e\n";
}

struct AcrossCase {
    const char* name;
    // The products a.vkr, b.vkr and c.vkr, merged in that order.
    std::string products[3];
    std::vector<std::string> warnings;
};

void PrintTo(const AcrossCase& c, std::ostream* out) { *out << c.name; }

class IdentifiersAcrossProducts : public testing::TestWithParam<AcrossCase> {};

TEST_P(IdentifiersAcrossProducts, AreToldAsTheRegistrationHoldsThem) {
    vks_test::SystemDirectory dir;
    const char* names[] = {"a.vkr", "b.vkr", "c.vkr"};
    for (int p = 0; p < 3; ++p) dir.writeProduct(names[p], GetParam().products[p]);
    s_listed = nullptr;
    vks_test::replaceSyscall("readdir", sortedReaddir);
    EXPECT_EQ(tracedBy([] { runMerge(); }), GetParam().warnings);
    zqrtResetSyscalls();
}

const std::string k_SharedC =
    "Warning: Component z of product file /c/zq-rt/system/c.vkr has the identifier of component ";

INSTANTIATE_TEST_SUITE_P(
    Merges, IdentifiersAcrossProducts,
    testing::Values(
        AcrossCase{"BroughtByAnEarlierProduct",
                   {listed("x", k_Id1), listed("y", k_Id2), listed("z", k_Id1)},
                   {k_SharedC + "x of product file /c/zq-rt/system/a.vkr; only one of them is "
                                "registered"}},
        AcrossCase{"GivenByAnEarlierProductsSection",
                   {listed("x", k_Id1), std::string("[x]\n") + k_Id2, listed("z", k_Id2)},
                   {k_SharedC + "x of product file /c/zq-rt/system/a.vkr; only one of them is "
                                "registered"}},
        AcrossCase{"ListedByAnEarlierProduct",
                   {std::string("[x]\n") + k_Id1 + "FileName=e\n",
                    "[ZULComponents]\nx=x\n[y]\nFileName=e\n", listed("z", k_Id1)},
                   {k_SharedC + "x of product file /c/zq-rt/system/b.vkr; only one of them is "
                                "registered"}},
        AcrossCase{"TakenAwayByAnEarlierProductsSection",
                   {listed("x", k_Id1), std::string("[x]\n") + k_Id2, listed("z", k_Id1)},
                   {}}),
    [](const testing::TestParamInfo<AcrossCase>& info) { return std::string(info.param.name); });

}  // namespace
