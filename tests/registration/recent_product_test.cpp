// A product file whose stamp cannot tell its next change apart -- dated
// ahead of the clock, or within the seconds before the merge -- has its stamp
// recorded with its MD5 digest in "RegistrationDigest".  A later merge takes
// it for unchanged while both stamp and digest agree, so its dictionaries do
// not await acknowledgement again; a rewrite that keeps the stamp shows in
// the digest; the digest goes once the file is older than the merge by more
// than the tolerance.

#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "registration/merge_run.h"

namespace {

using vks_test::k_Billennium;
using vks_test::runMerge;
using vks_test::valueOf;

constexpr char k_Product[] = "/c/zq-rt/system/a.vkr";
const std::string k_Text =
    "[ZULComponents]\nx=x\n[x]\nIdentifier={D0000001-0000-0000-0000-000000000001}\n"
    "FileName=x\nSchemaVersion=1\n";
// The MD5 digests of k_Text, and of it with k_Rewrite appended.
constexpr char k_Digest[] = "87be8f84c75b36160f434c426926aa8f";
const std::string k_Rewrite = "Prefix=p\n";
constexpr char k_RewrittenDigest[] = "13dcfd7b63812c25c114b5385b98b15c";

// Acknowledges the dictionaries, as the storage service does.
void acknowledge(vks_registration::RegistrationDocument& document) {
    IniSetUInt32(document.handle(), "x", "FragmentRegistered", 0);
    ASSERT_TRUE(document.write());
}

struct AheadCase {
    const char* name;
    time_t aheadOfTheClock;
};

void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.name; }

class ProductAheadOfTheClock : public testing::TestWithParam<AheadCase> {
protected:
    time_t dated() const { return time(nullptr) + GetParam().aheadOfTheClock; }
    vks_test::SystemDirectory dir;
};

TEST_P(ProductAheadOfTheClock, IsMergedOnceWithItsStampAndDigest) {
    dir.writeProduct("a.vkr", k_Text, dated());
    auto document = runMerge();
    EXPECT_NE(valueOf(*document, "Registration", k_Product), "<none>");
    EXPECT_EQ(valueOf(*document, "RegistrationDigest", k_Product), k_Digest);
    acknowledge(*document);
    const std::string acknowledged = dir.registration();

    int writes = -1;
    document = runMerge(&writes);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(valueOf(*document, "x", "FragmentRegistered"), "0");
    EXPECT_EQ(dir.registration(), acknowledged);
}

TEST_P(ProductAheadOfTheClock, ARewriteUnderTheSameStampIsMergedAgain) {
    const time_t date = dated();
    dir.writeProduct("a.vkr", k_Text, date);
    acknowledge(*runMerge());
    dir.writeProduct("a.vkr", k_Text + k_Rewrite, date);
    int writes = -1;
    auto document = runMerge(&writes);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(valueOf(*document, "x", "Prefix"), "p");
    EXPECT_EQ(valueOf(*document, "x", "FragmentRegistered"), "23");
    EXPECT_EQ(valueOf(*document, "RegistrationDigest", k_Product), k_RewrittenDigest);
}

INSTANTIATE_TEST_SUITE_P(Dates, ProductAheadOfTheClock,
                         testing::Values(AheadCase{"AMinute", 60},
                                         AheadCase{"AYear", 365 * 24 * 3600}));

// A digest recorded while the file was recent, met again once it has
// settled: the digest still decides, and then goes.
struct SettledCase {
    const char* name;
    std::string fileText;
    bool merged;
};

void PrintTo(const SettledCase& c, std::ostream* out) { *out << c.name; }

class SettledProductWithADigest : public testing::TestWithParam<SettledCase> {};

TEST_P(SettledProductWithADigest, TheDigestDecidesOnceAndGoes) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", k_Text);
    acknowledge(*runMerge());
    // As a merge in the second of the file's date leaves it.
    {
        vks_registration::RegistrationDocument document{
            zq::vyn::WideString(vks_test::k_RegistrationFile)};
        ASSERT_GE(document.read(), 0);
        IniSetString(document.handle(), "RegistrationDigest", k_Product, k_Digest);
        ASSERT_TRUE(document.write());
    }
    dir.writeProduct("a.vkr", GetParam().fileText, k_Billennium);
    int writes = -1;
    auto document = runMerge(&writes);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(valueOf(*document, "x", "FragmentRegistered"), GetParam().merged ? "23" : "0");
    EXPECT_EQ(IniSectionExists(document->handle(), "RegistrationDigest") == 1 &&
                  IniGetNumEntries(document->handle(), "RegistrationDigest") > 0,
              false);
    runMerge(&writes);
    EXPECT_EQ(writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, SettledProductWithADigest,
                         testing::Values(SettledCase{"Unchanged", k_Text, false},
                                         SettledCase{"RewrittenInTheSameSecond", k_Text + k_Rewrite,
                                                     true}));

TEST(RecentProduct, AGoneProductTakesItsDigestWithIt) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", k_Text, time(nullptr) + 60);
    runMerge();
    dir.remove("a.vkr");
    int writes = -1;
    auto document = runMerge(&writes);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(valueOf(*document, "RegistrationDigest", k_Product), "<none>");
    EXPECT_EQ(dir.registration().find("a.vkr"), std::string::npos) << dir.registration();
}

}  // namespace
