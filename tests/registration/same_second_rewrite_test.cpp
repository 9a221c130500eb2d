// A product file rewritten within the second its stamp names: the stamp
// holds whole seconds, so it cannot tell the rewrite apart.  The digest
// recorded beside the stamp of such a recent file does: the rewrite is
// merged at the next construction, as a changed file is, its dictionaries
// marked again for acknowledgement.

#include <gtest/gtest.h>
#include <time.h>

#include "registrar/didevur_registrar_fixture.h"
#include "vksutils/vksregistrarex.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::construct;

const GUID k_First = {0xD0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const GUID k_Added = {0xD0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

const std::string k_OneDictionary =
    "[ZULComponents]\nfirst=first\n"
    "[first]\nIdentifier={D0000001-0000-0000-0000-000000000001}\nFileName=first\n"
    "SchemaVersion=1\n";
const std::string k_TwoDictionaries =
    "[ZULComponents]\nfirst=first\nadded=added\n"
    "[first]\nIdentifier={D0000001-0000-0000-0000-000000000001}\nFileName=first\n"
    "SchemaVersion=1\n"
    "[added]\nIdentifier={D0000002-0000-0000-0000-000000000002}\nFileName=added\n"
    "SchemaVersion=1\n";

uint32_t fragmentOf(CvksDidevurRegistrar& registrar, const GUID& identifier) {
    _vksComponent2 record = {};
    if (registrar.GetComponent(identifier, &record) != S_OK) return 0xFFFFFFFF;
    const uint32_t fragment = record.detail.dictionary.fragmentRegistered;
    vksutilsFreeComponent2(&record);
    return fragment;
}

TEST(SameSecondRewrite, TheAddedComponentIsMergedAtTheNextConstruction) {
    vks_test::SystemDirectory dir;
    // Both versions carry one whole second that no merge of this test can
    // have left behind, however slow the machine: that of a rewrite made in
    // the very second of the first merge.
    const time_t second = time(nullptr) + 60;
    dir.writeProduct("a.vkr", k_OneDictionary, second);
    {
        auto registrar = construct();
        EXPECT_EQ(fragmentOf(*registrar, k_First), 23u);
        EXPECT_EQ(fragmentOf(*registrar, k_Added), 0xFFFFFFFFu);
        EXPECT_EQ(registrar->ResetDDUpdatedFlags(), S_OK);
        EXPECT_EQ(fragmentOf(*registrar, k_First), 0u);
    }
    const std::string registration = dir.registration();
    EXPECT_NE(registration.find("[RegistrationDigest]\r\n/c/zq-rt/system/a.vkr = \""),
              std::string::npos)
        << "a stamp that cannot tell the rewrite apart was stored alone";

    dir.writeProduct("a.vkr", k_TwoDictionaries, second);
    auto registrar = construct();
    EXPECT_EQ(fragmentOf(*registrar, k_Added), 23u);
    // Merged again, the first dictionary awaits acknowledgement again too.
    EXPECT_EQ(fragmentOf(*registrar, k_First), 23u);
}

}  // namespace
