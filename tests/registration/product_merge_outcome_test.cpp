// What the merge answers for one product file, which a dry run reports as
// the start's own decision: merged, unchanged (by its stamp, or by its
// digest while the file is recent), or damaged with the reason it is kept.

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registration/contents_index.h"
#include "registration/product_files.h"
#include "registration/product_merge.h"
#include "registration/registration_document.h"
#include "registration/merge_run.h"

namespace {

using vks_registration::ProductMergeResult;

const std::string k_Text =
    "[ZULComponents]\nx=x\n[x]\nIdentifier={D0000001-0000-0000-0000-000000000001}\nFileName=x."
    "vke\n";

// The outcome of merging a.vkr into the registration file as it is now.
vks_registration::ProductMergeOutcome mergeA() {
    vks_registration::RegistrationDocument document{
        zq::vyn::WideString(vks_test::k_RegistrationFile)};
    document.read();
    vks_test::CountingSteps steps(document);
    vks_registration::ContentsIndex index;
    const vks_registration::ProductListing listing(document.directory());
    for (const vks_registration::ProductFile& product : listing.products()) {
        return vks_registration::mergeProduct(document, product.path, product.lastWrite, steps,
                                              index);
    }
    ADD_FAILURE() << "no product file";
    return {};
}

struct OutcomeCase {
    const char* name;
    // Written after a first merge of k_Text dated `firstDate`.
    time_t firstDate;
    std::string rewrite;
    time_t rewriteDate;
    ProductMergeResult result;
    const char* damage;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

const time_t k_Ahead = time(nullptr) + 3600;

const OutcomeCase k_Cases[] = {
    {"SameStamp", vks_test::k_Billennium, k_Text, vks_test::k_Billennium,
     ProductMergeResult::Unchanged, nullptr},
    {"NewStamp", vks_test::k_Billennium, k_Text, vks_test::k_Billennium + 7,
     ProductMergeResult::Merged, nullptr},
    {"RecentSameDigest", k_Ahead, k_Text, k_Ahead, ProductMergeResult::Unchanged, nullptr},
    {"RecentRewrittenUnderItsStamp", k_Ahead, k_Text + "Prefix=p\n", k_Ahead,
     ProductMergeResult::Merged, nullptr},
    {"Utf16", vks_test::k_Billennium, std::string("\xFF\xFE[\0x\0", 6), vks_test::k_Billennium + 7,
     ProductMergeResult::Damaged, "its encoding (UTF-16 or UTF-32) is not one the reader takes"},
    {"NoSection", vks_test::k_Billennium, "; nothing yet\n", vks_test::k_Billennium + 7,
     ProductMergeResult::Damaged, "it holds no section"},
};

class ProductMergeOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    vks_test::SystemDirectory dir;
};

TEST_P(ProductMergeOutcome, TellsWhatTheMergeDid) {
    dir.writeProduct("a.vkr", k_Text, GetParam().firstDate);
    EXPECT_EQ(mergeA().result, ProductMergeResult::Merged);
    dir.writeProduct("a.vkr", GetParam().rewrite, GetParam().rewriteDate);
    const vks_registration::ProductMergeOutcome outcome = mergeA();
    EXPECT_EQ(outcome.result, GetParam().result);
    EXPECT_STREQ(outcome.damage ? outcome.damage : "", GetParam().damage ? GetParam().damage : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductMergeOutcome, testing::ValuesIn(k_Cases),
                         [](const testing::TestParamInfo<OutcomeCase>& info) {
                             return info.param.name;
                         });

TEST(ComponentsByProduct, OneWalkFindsEachProductsComponentsUnderItsFoldedPath) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", k_Text);
    dir.writeProduct(
        "b.vkr",
        "[ZULComponents]\nz=z\ny=y\n[z]\nIdentifier={D0000001-0000-0000-0000-000000000002}\n"
        "FileName=z.vke\n[y]\nIdentifier={D0000001-0000-0000-0000-000000000003}\nFileName=y.vke\n");
    const auto document = vks_test::runMerge();
    const vks_registration::ComponentsByProduct components =
        vks_registration::componentsByProduct(document->handle());
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components.at(vks_registration::foldedPath("/c/zq-rt/system/A.VKR ")),
              std::vector<std::string>{"x"});
    std::vector<std::string> ofB =
        components.at(vks_registration::foldedPath("/c/zq-rt/system/b.vkr"));
    std::sort(ofB.begin(), ofB.end());
    EXPECT_EQ(ofB, (std::vector<std::string>{"y", "z"}));
}

}  // namespace
