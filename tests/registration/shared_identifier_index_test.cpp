// The construction's merge looks other components' identifiers up in an
// index it keeps across its products; each product file merged alone
// walks the whole component list.  Both must tell the same components
// and name the same owners, whatever earlier products of the same
// construction changed, dropped or spelled differently.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "registrar/didevur/merge_run.h"
#include "support/reference_construction.h"

namespace {

using vks_test::runMerge;
using vks_test::tracedBy;

constexpr char k_Id1[] = "{00000000-0000-0000-0000-000000000001}";
constexpr char k_Id2[] = "{00000000-0000-0000-0000-000000000002}";
constexpr char k_Id3[] = "{00000000-0000-0000-0000-000000000003}";

// A product file of components (name, identifier), each listed in
// "ZULComponents" unless listed says otherwise.
std::string product(const std::vector<std::pair<std::string, std::string>>& components,
                    bool listed = true) {
    std::string list = "[ZULComponents]\n";
    std::string sections;
    for (const auto& c : components) {
        list += c.first + "=" + c.first + "\n";
        sections += "[" + c.first + "]\nIdentifier=" + c.second + "\nFileName=e\n";
    }
    return (listed ? list : std::string()) + sections;
}

// Product files to write (an empty text removes the file), then one
// construction.
typedef std::map<std::string, std::string> Round;

struct SharedIdentifierCase {
    const char* name;
    std::vector<Round> rounds;
};

void PrintTo(const SharedIdentifierCase& c, std::ostream* out) { *out << c.name; }

// The warnings of every round, merged the construction's way or one
// product file at a time.
std::vector<std::string> warningsOf(const SharedIdentifierCase& c, bool indexed) {
    vks_test::SystemDirectory dir;
    dir.root().writeFile(vks_test::k_RegistrationFile, "[ZULComponents]\n");
    std::vector<std::string> warnings;
    for (size_t round = 0; round < c.rounds.size(); ++round) {
        for (const auto& product : c.rounds[round]) {
            if (product.second.empty()) {
                dir.remove(product.first);
            } else {
                dir.writeProduct(product.first, product.second,
                                 vks_test::k_Billennium + 10 * static_cast<time_t>(round));
            }
        }
        const std::vector<std::string> traced = tracedBy([&] {
            if (indexed) {
                runMerge();
            } else {
                vks_test::referenceConstruction(
                    zq::vyn::WideString(vks_test::k_RegistrationFile));
            }
        });
        for (const std::string& line : traced) {
            if (line.find("has the identifier of component") != std::string::npos) {
                warnings.push_back("round " + std::to_string(round) + ": " + line);
            }
        }
    }
    return warnings;
}

class SharedIdentifierIndex : public testing::TestWithParam<SharedIdentifierCase> {};

TEST_P(SharedIdentifierIndex, NamesWhatAWalkOfTheListNames) {
    const std::vector<std::string> walked = warningsOf(GetParam(), false);
    EXPECT_FALSE(walked.empty()) << "the case tells nothing";
    EXPECT_EQ(warningsOf(GetParam(), true), walked);
}

INSTANTIATE_TEST_SUITE_P(
    Constructions, SharedIdentifierIndex,
    testing::Values(
        SharedIdentifierCase{"ThreeProductsOneIdentifier",
                             {{{"a.vkr", product({{"x", k_Id1}})},
                               {"b.vkr", product({{"y", k_Id1}})},
                               {"c.vkr", product({{"z", k_Id1}})}}}},
        SharedIdentifierCase{"SectionOfAnotherProductRewritten",
                             {{{"a.vkr", product({{"x", k_Id1}})},
                               {"b.vkr", product({{"x", k_Id2}}, false)},
                               {"c.vkr", product({{"z", k_Id2}, {"w", k_Id1}})}}}},
        SharedIdentifierCase{"ChangedProductTakesItsIdentifierAlong",
                             {{{"a.vkr", product({{"x", k_Id1}})}, {"b.vkr", product({{"y", k_Id2}})}},
                              {{"a.vkr", product({{"x", k_Id3}})},
                               {"c.vkr", product({{"z", k_Id1}, {"v", k_Id3}})}}}},
        SharedIdentifierCase{"RemovedProductStillListedWhileOthersMerge",
                             {{{"a.vkr", product({{"x", k_Id1}})}},
                              {{"a.vkr", ""}, {"b.vkr", product({{"y", k_Id1}})}}}},
        SharedIdentifierCase{"NameOfAnotherProductInOtherCase",
                             {{{"a.vkr", product({{"Pump", k_Id1}})},
                               {"b.vkr", product({{"pump", k_Id1}, {"q", k_Id1}})}}}},
        SharedIdentifierCase{"ChangedProductSpellsItsNameAnew",
                             {{{"a.vkr", product({{"Pump", k_Id1}})}},
                              {{"a.vkr", product({{"PUMP", k_Id1}})},
                               {"b.vkr", product({{"q", k_Id1}})}}}}));

}  // namespace
