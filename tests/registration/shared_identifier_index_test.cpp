// A construction's merge looks other components' identifiers up in an
// index it keeps across its products; a merge without one walks the whole
// component list for each product.  Both must tell the same components
// and name the same owners, whatever earlier products of the same
// construction changed, dropped or spelled differently.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

#include "registration/merge_run.h"
#include "registration/contents_index.h"
#include "registration/product_component_checks.h"
#include "registration/product_merge.h"
#include "registration/registration_steps.h"

namespace {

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

// Product files merged in turn into one registration document, as one
// construction merges them; a product merged again is dropped first.
typedef std::vector<std::pair<std::string, std::string>> Merges;

struct SharedIdentifierCase {
    const char* name;
    Merges merges;
};

void PrintTo(const SharedIdentifierCase& c, std::ostream* out) { *out << c.name; }

// The merge's steps without a file: writes go nowhere.
class MemorySteps : public vks_registration::DocumentSteps {
public:
    using DocumentSteps::DocumentSteps;
    void writeRegistrationFile() override {}
};

IniHandle* documentOf(const std::string& text) {
    IniHandle* document = IniNew(1);
    std::istringstream lines(text);
    for (std::string section, line; std::getline(lines, line);) {
        if (line[0] == '[') {
            section = line.substr(1, line.size() - 2);
        } else {
            const size_t equals = line.find('=');
            IniSetString(document, section.c_str(), line.substr(0, equals).c_str(),
                         line.substr(equals + 1).c_str());
        }
    }
    return document;
}

// The warnings of shared identifiers, merged with the construction's index
// or with a walk of every component for each product.
std::vector<std::string> warningsOf(const Merges& merges, bool indexed) {
    vks_test::SystemDirectory dir;
    const zq::vyn::WideString registrationFile(vks_test::k_RegistrationFile);
    vks_registration::RegistrationDocument document(registrationFile);
    IniHandle* registration = document.handle();
    MemorySteps steps(document);
    vks_registration::ContentsIndex index;
    vks_registration::IdentifierOwners owners;
    std::vector<std::string> warnings;
    for (const auto& merge : merges) {
        const std::string path = dir.path(merge.first);
        IniHandle* product = documentOf(merge.second);
        const std::vector<std::string> traced = tracedBy([&] {
            if (indexed) {
                index.dropContributions(registration, path.c_str());
            } else {
                vks_registration::dropProductContributions(registration, path.c_str());
            }
            vks_registration::mergeProductDocument(registration, vks_test::k_System, path.c_str(),
                                                   product, steps, indexed ? &index : nullptr,
                                                   indexed ? &owners : nullptr);
        });
        IniDispose(product);
        for (const std::string& line : traced) {
            if (line.find("has the identifier of component") != std::string::npos) {
                warnings.push_back(line);
            }
        }
    }
    return warnings;
}

class SharedIdentifierIndex : public testing::TestWithParam<SharedIdentifierCase> {};

TEST_P(SharedIdentifierIndex, NamesWhatAWalkOfTheListNames) {
    const std::vector<std::string> walked = warningsOf(GetParam().merges, false);
    EXPECT_FALSE(walked.empty()) << "the case tells nothing";
    EXPECT_EQ(warningsOf(GetParam().merges, true), walked);
}

INSTANTIATE_TEST_SUITE_P(
    Constructions, SharedIdentifierIndex,
    testing::Values(SharedIdentifierCase{"ThreeProductsOneIdentifier",
                                         {{"a.vkr", product({{"x", k_Id1}})},
                                          {"b.vkr", product({{"y", k_Id1}})},
                                          {"c.vkr", product({{"z", k_Id1}})}}},
                    SharedIdentifierCase{"SectionOfAnotherProductRewritten",
                                         {{"a.vkr", product({{"x", k_Id1}})},
                                          {"b.vkr", product({{"x", k_Id2}}, false)},
                                          {"c.vkr", product({{"z", k_Id2}, {"w", k_Id1}})}}},
                    SharedIdentifierCase{"ChangedProductTakesItsIdentifierAlong",
                                         {{"a.vkr", product({{"x", k_Id1}})},
                                          {"b.vkr", product({{"y", k_Id2}})},
                                          {"a.vkr", product({{"x", k_Id3}})},
                                          {"c.vkr", product({{"z", k_Id1}, {"v", k_Id3}})}}},
                    SharedIdentifierCase{"ChangedProductTakesItsComponentAlong",
                                         {{"a.vkr", product({{"x", k_Id1}, {"u", k_Id2}})},
                                          {"a.vkr", product({{"u", k_Id2}})},
                                          {"b.vkr", product({{"y", k_Id1}, {"t", k_Id2}})}}},
                    SharedIdentifierCase{"NameOfAnotherProductInOtherCase",
                                         {{"a.vkr", product({{"Pump", k_Id1}})},
                                          {"b.vkr", product({{"pump", k_Id1}, {"q", k_Id1}})}}},
                    SharedIdentifierCase{"ChangedProductSpellsItsNameAnew",
                                         {{"a.vkr", product({{"Pump", k_Id1}})},
                                          {"a.vkr", product({{"PUMP", k_Id1}})},
                                          {"b.vkr", product({{"q", k_Id1}})}}}));

}  // namespace
