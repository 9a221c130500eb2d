// A product file that holds one section several times over, each copy with
// entries of its own.  The merge takes the section by its name, so the
// registration file gets the entries of one copy; which copy that is must
// not depend on how many lookups the product's document has served, or two
// merges of the same product would leave two different files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/ini.h"
#include "registration/merge_run.h"
#include "registration/owned_ini_handle.h"

namespace {

// Enough copies for the document's list of sections to be indexed once it
// has served a few lookups.
constexpr int k_Copies = 24;

std::string repeatedSectionProduct() {
    std::string text;
    for (int copy = 1; copy <= k_Copies; ++copy) {
        text += "[Part]\nKey" + std::to_string(copy) + "=v\n";
    }
    return text;
}

std::vector<std::string> entriesOf(IniHandle* document, const char* section) {
    std::vector<std::string> entries;
    const int32_t count = IniGetNumEntries(document, section);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        const char* value = nullptr;
        IniGetEntryName(document, section, position, &key);
        IniGetEntryValue(document, section, position, &value);
        entries.push_back(std::string(key) + "=" + value);
    }
    return entries;
}

// The section's entries in a registration document the product was merged
// into, a fresh one each time.
std::vector<std::string> mergedInto(IniHandle* product) {
    vks_registration::RegistrationDocument document{
        zq::vyn::WideString(vks_test::k_RegistrationFile)};
    vks_test::CountingSteps steps(document);
    vks_registration::mergeProductDocument(document.handle(), vks_test::k_System,
                                           "/c/zq-rt/system/repeats.vkr", product, steps);
    return entriesOf(document.handle(), "Part");
}

TEST(RepeatedProductSection, IsMergedFromOneCopyTheSameEveryTime) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("repeats.vkr", repeatedSectionProduct());
    vks_registration::OwnedIniHandle product(IniNew(1));
    ASSERT_EQ(IniReadFile(product.get(), dir.path("repeats.vkr").c_str()), 0);
    ASSERT_EQ(IniGetNumSections(product.get()), k_Copies);

    const std::vector<std::string> first = mergedInto(product.get());
    EXPECT_EQ(first.size(), 1u);
    for (int merge = 0; merge < 3; ++merge) EXPECT_EQ(mergedInto(product.get()), first);
}

}  // namespace
