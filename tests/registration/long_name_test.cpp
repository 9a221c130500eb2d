// Names too long for a line of the registration file beside what they
// carry: a product path beside its stamp, a component's name beside its
// product's path in "VKRContentsSection", a key of a component's section
// beside a value that would have to be split.  Each entry is written whole on
// one line, which the readers take, so the stamp stops the product from
// being merged at every construction, the component goes with its product,
// and the file reads back as it was written.

#include <gtest/gtest.h>

#include <string>

#include "registration/merge_run.h"

namespace {

using vks_test::runMerge;
using vks_test::tracedBy;
using vks_test::valueOf;

struct LongNameCase {
    const char* name;
    std::string productName;
    std::string component;
    std::string extraEntry;
};

void PrintTo(const LongNameCase& c, std::ostream* out) { *out << c.name; }

std::string productText(const LongNameCase& c) {
    return "[ZULComponents]\n" + c.component + "=" + c.component + "\n[" + c.component +
           "]\nIdentifier={D0000001-0000-0000-0000-000000000001}\nFileName=x\n" + c.extraEntry;
}

// Written again by a document with the registration file's options, the file
// gives the same bytes: it reads back as it was written.
void expectReadsBackWhole(vks_test::SystemDirectory& dir) {
    const std::string written = dir.registration();
    vks_registration::RegistrationDocument reread{
        zq::vyn::WideString(vks_test::k_RegistrationFile)};
    ASSERT_EQ(reread.read(), 0);
    EXPECT_EQ(IniGetFirstErrorLine(reread.handle()), -1);
    ASSERT_TRUE(reread.write());
    EXPECT_EQ(dir.registration(), written);
}

class LongName : public testing::TestWithParam<LongNameCase> {
protected:
    std::string productPath() const { return dir.path(GetParam().productName); }
    vks_test::SystemDirectory dir;
};

TEST_P(LongName, IsRecordedWholeWithoutAWarning) {
    dir.writeProduct(GetParam().productName, productText(GetParam()));
    std::unique_ptr<vks_registration::RegistrationDocument> document;
    EXPECT_EQ(tracedBy([&] { document = runMerge(); }), std::vector<std::string>{});
    EXPECT_EQ(valueOf(*document, "Registration", productPath().c_str()), "1157595136 29440209");
    EXPECT_EQ(valueOf(*document, "VKRContentsSection", GetParam().component.c_str()),
              productPath());
    expectReadsBackWhole(dir);
}

TEST_P(LongName, TheProductIsMergedOnceAndItsComponentGoesWithIt) {
    dir.writeProduct(GetParam().productName, productText(GetParam()));
    runMerge();
    int writes = -1;
    runMerge(&writes);
    EXPECT_EQ(writes, 0);
    dir.remove(GetParam().productName);
    auto document = runMerge(&writes);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(IniSectionExists(document->handle(), GetParam().component.c_str()), 0);
    EXPECT_EQ(IniGetNumEntries(document->handle(), "ZULComponents"), 0);
    EXPECT_EQ(IniGetNumEntries(document->handle(), "Registration"), 0);
    expectReadsBackWhole(dir);
}

const std::string k_LongKey(70, 'k');

INSTANTIATE_TEST_SUITE_P(
    Names, LongName,
    testing::Values(LongNameCase{"ProductPath", std::string(60, 'p') + ".vkr", "x", ""},
                    LongNameCase{"ComponentName", "a.vkr", std::string(66, 'c'), ""},
                    LongNameCase{"ComponentNameAtTheWalksLimit", "a.vkr", std::string(79, 'c'), ""},
                    LongNameCase{"KeyOfAComponentSection", "a.vkr", "x",
                                 k_LongKey + "=\"a value that needs splitting\"\n"}));

TEST(LongNameEntry, AKeyOfAComponentSectionKeepsItsValue) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", "[x]\n" + k_LongKey + "=" + std::string(200, 'v') + "\n");
    auto document = runMerge();
    EXPECT_EQ(valueOf(*document, "x", k_LongKey.c_str()), std::string(200, 'v'));
    EXPECT_NE(dir.registration().find(k_LongKey + " = \"" + std::string(200, 'v') + "\"\r\n"),
              std::string::npos);
}

}  // namespace
