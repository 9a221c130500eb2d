// Product components that cannot be registered as the product wrote them:
// each is told by one warning when its product is merged, and a name the
// registration file cannot hold is not merged at all.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "registration/merge_run.h"

namespace {

using vks_test::runMerge;
using vks_test::tracedBy;
using vks_test::valueOf;

constexpr char k_A[] = "/c/zq-rt/system/a.vkr";
constexpr char k_Id1[] = "Identifier={00000000-0000-0000-0000-000000000001}\n";
constexpr char k_Id2[] = "Identifier={00000000-0000-0000-0000-000000000002}\n";
constexpr char k_Id3[] = "Identifier={00000000-0000-0000-0000-000000000003}\n";

std::string component(const std::string& name, const std::string& identifier) {
    return "[" + name + "]\n" + identifier + "FileName=e\n";
}

struct WarningCase {
    const char* name;
    std::string registration;  // vks.vkr before the merge; empty for none
    std::string product;       // a.vkr
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class ProductComponentWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(ProductComponentWarnings, TellEachComponentOnce) {
    vks_test::SystemDirectory dir;
    if (!GetParam().registration.empty()) {
        dir.root().writeFile(vks_test::k_RegistrationFile, GetParam().registration);
    }
    dir.writeProduct("a.vkr", GetParam().product);
    EXPECT_EQ(tracedBy([] { runMerge(); }), GetParam().warnings);
    // Unchanged, the product is not merged and nothing is told again.
    EXPECT_EQ(tracedBy([] { runMerge(); }), std::vector<std::string>{});
}

const std::string k_Prefix = "Warning: Component ";
const std::string k_OfA = std::string(" of product file ") + k_A;

INSTANTIATE_TEST_SUITE_P(
    Products, ProductComponentWarnings,
    testing::Values(
        WarningCase{"Registrable",
                    "",
                    "[ZULComponents]\nx=x\ny=y\n" + component("x", k_Id1) + component("y", k_Id2),
                    {}},
        WarningCase{"IdentifierThatIsNoGuid",
                    "",
                    "[ZULComponents]\nx=x\n" + component("x", "Identifier={not-a-guid}\n"),
                    {k_Prefix + "x" + k_OfA +
                     " has no GUID as its Identifier (\"{not-a-guid}\"); it is registered under "
                     "GUID_NULL"}},
        WarningCase{"IdentifierOfTheStoresDictionary",
                    "[ZULComponents]\nvksdd=vksdd\n[vksdd]\n"
                    "Identifier=790F6A90-E0D8-11D3-AA15-005004D131EE\nSchemaVersion=0\n",
                    "[ZULComponents]\nx=x\n" +
                        component("x", "Identifier={790F6A90-E0D8-11D3-AA15-005004D131EE}\n"),
                    {k_Prefix + "x" + k_OfA +
                     " has the identifier of component vksdd; only one of them is registered"}},
        WarningCase{"IdentifierOfAnotherProductsComponent",
                    "[ZULComponents]\nb=b\n[b]\nIdentifier=00000000-0000-0000-0000-000000000001\n"
                    "[VKRContentsSection]\nb=/c/zq-rt/system/b.vkr\n",
                    "[ZULComponents]\nx=x\n" + component("x", k_Id1),
                    {k_Prefix + "x" + k_OfA +
                     " has the identifier of component b of product file /c/zq-rt/system/b.vkr; "
                     "only one of them is registered"}},
        WarningCase{"IdentifierTwiceInOneProduct",
                    "",
                    "[ZULComponents]\nx=x\ny=y\n" + component("x", k_Id1) + component("y", k_Id1),
                    {k_Prefix + "y" + k_OfA + " has the identifier of component x" + k_OfA +
                     "; only one of them is registered"}},
        WarningCase{"NameTheContentsWalkMisreads",
                    "",
                    "[ZULComponents]\nAssemblyLine_HMI=AssemblyLine_HMI\n" +
                        component("AssemblyLine_HMI", k_Id1),
                    {k_Prefix + "AssemblyLine_HMI" + k_OfA +
                     " has a name that reads as a continuation key in VKRContentsSection; it is "
                     "not dropped with its product"}},
        WarningCase{"NameTheReaderJoins",
                    "",
                    "[ZULComponents]\nPump Line1=Pump Line1\n" + component("Pump Line1", k_Id1),
                    {k_Prefix + "Pump Line1" + k_OfA +
                     " is not merged: its name ends in \" Line\" and digits, which the reader "
                     "joins to another key"}},
        WarningCase{"NameOfASectionOfTheFile",
                    "",
                    "[ZULComponents]\nregistration=registration\n",
                    {k_Prefix + "registration" + k_OfA +
                     " is not merged: its name is a section of the registration file"}},
        WarningCase{"KeyAndValueThatDiffer",
                    "",
                    "[ZULComponents]\n#x=x\n" + component("x", k_Id1),
                    {k_Prefix + "#x" + k_OfA +
                     " is not merged: its name begins with \"[\", \";\" or \"#\""}},
        WarningCase{"ContentsEntryOfTheProductsOwn",
                    "",
                    "[VKRContentsSection]\nPump Line2=/p.vkr\n[ZULComponents]\nx=x\n" +
                        component("x", k_Id1),
                    {"Warning: Contents entry Pump Line2" + k_OfA +
                     " is not merged: its name ends in \" Line\" and digits, which the reader "
                     "joins to another key"}}));

// The keys of a section of the registration file, as the file lists them.
std::vector<std::string> keysOf(const std::string& file, const std::string& section) {
    std::vector<std::string> keys;
    std::istringstream lines(file);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + section + "]";
        } else if (inside && line.find(" = ") != std::string::npos) {
            keys.push_back(line.substr(0, line.find(" = ")));
        }
    }
    return keys;
}

// Components named "Press Line0001" and "Press Line0002", listed as the
// layout says (key and value the name) or under keys of their own.
class JoinedComponentNames : public testing::TestWithParam<std::string> {};

TEST_P(JoinedComponentNames, LeaveNoContentsKeyTwiceAndNothingOfThemBehind) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", "[ZULComponents]\n" + GetParam() + "x=x\n" +
                                  component("Press Line0001", k_Id1) +
                                  component("Press Line0002", k_Id2) + component("x", k_Id3));
    for (int round = 0; round < 3; ++round) {
        dir.touch("a.vkr", vks_test::k_Billennium + 10 * round);
        tracedBy([] { runMerge(); });
        EXPECT_EQ(keysOf(dir.registration(), "VKRContentsSection"), std::vector<std::string>{"x"})
            << "round " << round;
        EXPECT_EQ(keysOf(dir.registration(), "ZULComponents"), std::vector<std::string>{"x"});
    }
    // Nothing of the refused components was taken, their sections included.
    EXPECT_EQ(dir.registration().find("Press"), std::string::npos) << dir.registration();
}

INSTANTIATE_TEST_SUITE_P(Listings, JoinedComponentNames,
                         testing::Values("Press Line0001=Press Line0001\n"
                                         "Press Line0002=Press Line0002\n",
                                         "P1=Press Line0001\nP2=Press Line0002\n"));

TEST(ProductComponentNames, AComponentNamedAfterASectionTakesNothingWhenItGoes) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", "[ZULComponents]\nx=x\n" + component("x", k_Id1));
    dir.writeProduct("b.vkr",
                     "[ZULComponents]\nRegistration=Registration\ny=y\n" + component("y", k_Id2));
    tracedBy([] { runMerge(); });
    dir.remove("b.vkr");
    int writes = 0;
    std::unique_ptr<vks_registration::RegistrationDocument> document;
    tracedBy([&] { document = runMerge(&writes); });
    // b's going took only its own: a keeps its stamp and is not merged again.
    EXPECT_EQ(valueOf(*document, "Registration", k_A), "1157595136 29440209");
    EXPECT_EQ(valueOf(*document, "x", "FileName"), "/c/zq-rt/system/e.vke");
    EXPECT_EQ(valueOf(*document, "y", "FileName"), "<none>");
    tracedBy([&] { runMerge(&writes); });
    EXPECT_EQ(writes, 0);
}

}  // namespace
