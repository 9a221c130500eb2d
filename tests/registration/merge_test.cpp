// The merge of product registration files over a real system directory,
// driven through the registration document alone: products are added,
// touched, changed, emptied and deleted across several runs, and after each
// run the registration file holds exactly what the merge must leave.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/osdep/path.h"
#include "ini/ini.h"
#include "registration/fragment_flags.h"
#include "registration/product_merge.h"
#include "registration/registration_document.h"
#include "registration/merge_run.h"
#include "support/system_directory.h"

namespace {

using vks_registration::RegistrationDocument;
using vks_test::crlf;
using vks_test::k_Billennium;

const char k_DictionaryProduct[] =
    "[ZULComponents]\n"
    "dd=dd\n"
    "[dd]\n"
    "Identifier={790F6A90-E0D8-11D3-AA15-005004D131EE}\n"
    "FileName=dd\n"
    "SchemaVersion=3\n";

const std::vector<std::string> k_DictionaryMerged = {
    "[dd]",
    "FileName = \"/c/zq-rt/system/dd.out\"",
    "FragmentRegistered = 23",
    "Identifier = \"790F6A90-E0D8-11D3-AA15-005004D131EE\"",
    "SchemaVersion = \"3\"",
    "",
    "[Registration]",
    "/c/zq-rt/system/a.vkr = \"1157595136 29440209\"",
    "",
    "[VKRContentsSection]",
    "dd = \"/c/zq-rt/system/a.vkr\"",
    "",
    "[ZULComponents]",
    "dd = \"dd\"",
    "",
};

class Merge : public testing::Test {
protected:
    std::unique_ptr<RegistrationDocument> run() { return vks_test::runMerge(&writes); }

    std::string value(RegistrationDocument& document, const char* section, const char* key) {
        return vks_test::valueOf(document, section, key);
    }

    vks_test::SystemDirectory dir;
    int writes = 0;
};

TEST_F(Merge, NewProductIsMergedByteForByte) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    run();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(dir.registration(), crlf(k_DictionaryMerged));
}

TEST_F(Merge, UnchangedProductIsNotMergedAgain) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    run();
    const std::string first = dir.registration();
    auto document = run();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(dir.registration(), first);
    EXPECT_EQ(value(*document, "dd", "FragmentRegistered"), "23");
}

TEST_F(Merge, TouchedProductIsMergedAgainAndMarkedAgain) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    {
        auto document = run();
        ASSERT_TRUE(vks_registration::resetFragmentFlags(document->handle()));
        document->write();
    }
    EXPECT_NE(dir.registration().find("FragmentRegistered = 0\r\n"), std::string::npos);
    dir.touch("a.vkr", 0);
    run();
    EXPECT_EQ(writes, 1);
    std::vector<std::string> expected = k_DictionaryMerged;
    expected[7] = "/c/zq-rt/system/a.vkr = \"-717324288 27111902\"";
    EXPECT_EQ(dir.registration(), crlf(expected));
}

TEST_F(Merge, ComponentRemovedFromProductLeavesTheFile) {
    dir.writeProduct("a.vkr",
                     "[ZULComponents]\nx=x\ny=y\n[x]\nIdentifier=1\nFileName=/opt/x\n"
                     "[y]\nIdentifier=2\nFileName=y.vke\nPnP=1\n");
    run();
    EXPECT_EQ(value(*run(), "y", "FileName"), "/c/zq-rt/system/y.vke");
    dir.writeProduct("a.vkr", "[ZULComponents]\nx=x\n[x]\nIdentifier=1\nFileName=/opt/x\n",
                     k_Billennium + 10);
    run();
    EXPECT_EQ(dir.registration(),
              crlf({"[Registration]", "/c/zq-rt/system/a.vkr = \"1257595136 29440209\"", "",
                    "[VKRContentsSection]", "x = \"/c/zq-rt/system/a.vkr\"", "", "[x]",
                    "FileName = \"/opt/x.vke\"", "Identifier = \"1\"", "", "[ZULComponents]",
                    "x = \"x\"", ""}));
}

TEST_F(Merge, EmptiedProductKeepsWhatItBrought) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    run();
    const std::string merged = dir.registration();
    dir.writeProduct("a.vkr", "", k_Billennium + 10);
    run();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(dir.registration(), merged);
}

TEST_F(Merge, DeletedProductLosesEverythingItBrought) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    dir.writeProduct("b.vkr", "[ZULComponents]\nbx=bx\n[bx]\nIdentifier=9\nFileName=bx\n");
    run();
    dir.remove("a.vkr");
    run();
    // The removal reaches the file with the merge, in one write.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(dir.registration(),
              crlf({"[bx]", "FileName = \"/c/zq-rt/system/bx.vke\"", "Identifier = \"9\"", "",
                    "[Registration]", "/c/zq-rt/system/b.vkr = \"1157595136 29440209\"", "",
                    "[VKRContentsSection]", "bx = \"/c/zq-rt/system/b.vkr\"", "", "[ZULComponents]",
                    "bx = \"bx\"", ""}));
}

TEST_F(Merge, OnlyLowerCaseVkrFilesOtherThanTheRegistrationFileAreMerged) {
    dir.writeProduct("A.VKR", k_DictionaryProduct);
    dir.writeProduct("a.vkr.bak", k_DictionaryProduct);
    dir.writeProduct("vks.vkr", "[ZUL]\nSchemaVersion=7\n");
    auto document = run();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(IniGetNumEntries(document->handle(), "Registration"), 0);
    EXPECT_EQ(value(*document, "ZUL", "SchemaVersion"), "7");
}

// Stored stamps against the product's own ("1157595136 29440209").
struct StampCase {
    const char* stored;
    bool merged;
};

class StoredStamp : public Merge, public testing::WithParamInterface<StampCase> {};

TEST_P(StoredStamp, DecidesWhetherTheProductIsMerged) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    dir.root().writeFile(
        vks_test::k_RegistrationFile,
        std::string("[Registration]\n/c/zq-rt/system/a.vkr = \"") + GetParam().stored + "\"\n");
    run();
    EXPECT_EQ(writes, GetParam().merged ? 1 : 0) << GetParam().stored;
}

INSTANTIATE_TEST_SUITE_P(Values, StoredStamp,
                         testing::Values(StampCase{"1157595136 29440209", false},
                                         StampCase{"1157595136", false},
                                         StampCase{"1157595136 x", false}, StampCase{"junk", false},
                                         StampCase{" +1157595136   29440209 and more", false},
                                         StampCase{"1157595137", true},
                                         StampCase{"1157595136 29440210", true},
                                         StampCase{"99999999999 29440209", true},
                                         StampCase{"-717324288 27111902", true}));

TEST_F(Merge, EmptyStoredStampCountsAsEqual) {
    dir.writeProduct("a.vkr", k_DictionaryProduct);
    dir.root().writeFile(vks_test::k_RegistrationFile,
                         "[Registration]\n/c/zq-rt/system/a.vkr = \"\"\n");
    run();
    EXPECT_EQ(writes, 0);
}

TEST_F(Merge, LongValuesAreWrittenInNumberedPiecesAndReadBackWhole) {
    const std::string help(100, 'x');
    dir.writeProduct("a.vkr",
                     "[ZULComponents]\nx=x\n[x]\nIdentifier=1\nFileName=x\nHelp=" + help + "\n");
    run();
    const std::string file = dir.registration();
    EXPECT_NE(file.find("Help Line0001 = \"" + std::string(62, 'x') +
                        "\"\r\n"
                        "Help Line0002 = \"" +
                        std::string(38, 'x') + "\"\r\n"),
              std::string::npos);
    auto document = run();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(value(*document, "x", "Help"), help);
}

TEST_F(Merge, ValuesAreEscapedAndSurviveTheRoundTrip) {
    dir.writeProduct("a.vkr",
                     "[ZULComponents]\nx=x\n[x]\nFileName=x\nText=\"tab\\there \\\"q\\\" "
                     "back\\\\slash\"\n");
    run();
    EXPECT_NE(dir.registration().find("Text = \"tab\\there \\\"q\\\" back\\\\slash\"\r\n"),
              std::string::npos);
    EXPECT_EQ(value(*run(), "x", "Text"), "tab\there \"q\" back\\slash");
}

// The completion of "FileName" values.
struct FileNameCase {
    const char* value;
    bool dictionary;
    const char* completed;
};

class FileNameCompletion : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameCompletion, Completes) {
    char out[1024];
    vks_registration::completeFileName("/c/zq-rt/system/", GetParam().value, GetParam().dictionary,
                                       out, sizeof out);
    EXPECT_STREQ(out, GetParam().completed) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FileNameCompletion,
    testing::Values(FileNameCase{"dict", true, "/c/zq-rt/system/dict.out"},
                    FileNameCase{"dict", false, "/c/zq-rt/system/dict.vke"},
                    FileNameCase{"expert.vke", false, "/c/zq-rt/system/expert.vke"},
                    FileNameCase{"dict.bin", true, "/c/zq-rt/system/dict.bin"},
                    FileNameCase{"/opt/x/expert", false, "/opt/x/expert.vke"},
                    FileNameCase{"/opt/x.d/expert", false, "/opt/x.d/expert.vke"},
                    FileNameCase{"/opt/x/dict.out", true, "/opt/x/dict.out"},
                    FileNameCase{"/top", true, "/top.out"},
                    FileNameCase{"sub/dict", true, "sub/dict.out"},
                    FileNameCase{"c:\\dir\\dict", true, "c:\\dir\\dict.out"}));

TEST(FileNameCompletionBound, LongNamesAreCutNeverOverflowed) {
    const std::string longName(3000, 'n');
    char out[1024];
    vks_registration::completeFileName("/c/zq-rt/system/", longName.c_str(), true, out, sizeof out);
    EXPECT_EQ(strlen(out), 1023u);
    EXPECT_EQ(std::string(out).substr(0, 16), "/c/zq-rt/system/");
}

}  // namespace
