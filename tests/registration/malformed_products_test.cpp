// Product files that are damaged, odd or hostile: each is merged as far as
// it can be read, or skipped, with its warnings, and the registration file
// stays a complete document that reads back as it was written.

#include <gtest/gtest.h>

#include <random>

#include "registration/merge_run.h"

namespace {

using vks_test::runMerge;
using vks_test::tracedBy;
using vks_test::valueOf;

// The registration file written after a merge reads back into the same
// document: written again, it gives the same bytes.
void expectStableFile(vks_test::SystemDirectory& dir) {
    const std::string first = dir.registration();
    IniHandle* reread = IniNew(1);
    ASSERT_EQ(IniReadFile(reread, vks_test::k_RegistrationFile), 0);
    EXPECT_EQ(IniGetFirstErrorLine(reread), -1);
    IniSetOutputOptions(reread, 80, '0', 0, 0);
    IniSetLongKeysWhole(reread, 1);
    ASSERT_EQ(IniWriteFile(reread, vks_test::k_RegistrationFile), 0);
    IniDispose(reread);
    EXPECT_EQ(dir.registration(), first);
}

struct ProductCase {
    const char* name;
    std::string text;
    // What the merge must leave: a key of section "x" and its value
    // ("<none>" for absent).
    std::string key;
    std::string value;
    std::vector<std::string> warnings;
};

void PrintTo(const ProductCase& c, std::ostream* out) { *out << c.name; }

class MalformedProduct : public testing::TestWithParam<ProductCase> {};

TEST_P(MalformedProduct, IsMergedAsFarAsItReads) {
    vks_test::SystemDirectory dir;
    dir.writeProduct("a.vkr", GetParam().text);
    std::unique_ptr<vks_registration::RegistrationDocument> document;
    const std::vector<std::string> lines = tracedBy([&] { document = runMerge(); });
    EXPECT_EQ(lines, GetParam().warnings);
    EXPECT_EQ(valueOf(*document, "x", GetParam().key.c_str()), GetParam().value);
    // The stamp is recorded whatever the product held.
    EXPECT_EQ(valueOf(*document, "Registration", "/c/zq-rt/system/a.vkr"), "1157595136 29440209");
    expectStableFile(dir);
}

const std::string k_Long(5000, 'v');

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedProduct,
    testing::Values(
        ProductCase{"MalformedLines",
                    "stray=before any section\n[ZULComponents]\nno equals sign\n=no key\n"
                    "x=x\n[x\n[]\n[x]\nFileName=x\n# a = b\n",
                    "# a",
                    "b",
                    {"Warning: Component x of product file /c/zq-rt/system/a.vkr has no GUID as "
                     "its Identifier (\"\"); it is registered under GUID_NULL"}},
        ProductCase{"Utf8Mark", "\xEF\xBB\xBF[x]\nFileName=/opt/x\n", "FileName", "/opt/x.vke", {}},
        ProductCase{"MissingKeys",
                    "[ZULComponents]\nx=x\n[x]\nSchemaVersion=1\n",
                    "FragmentRegistered",
                    "23",
                    {"Warning: Component x of product file /c/zq-rt/system/a.vkr has no GUID as "
                     "its Identifier (\"\"); it is registered under GUID_NULL"}},
        ProductCase{
            "LongValueIsCut", "[x]\nHelp=" + k_Long + "\n", "Help", std::string(1023, 'v'), {}},
        ProductCase{"KeyTooLongForTheLineWidth",
                    "[x]\n" + std::string(70, 'k') + "=a value that needs splitting\nShort=1\n",
                    std::string(70, 'k'),
                    "a value that needs splitting",
                    {}},
        ProductCase{"ComponentNameThatIsNoKey",
                    "[ZULComponents]\nx=\"x\\n[ZUL]\\nConfigFile=/evil\"\n[x]\nFileName=x\n",
                    "FileName",
                    "/c/zq-rt/system/x.vke",
                    {"Warning: Component x?[ZUL]?ConfigFile=/evil of product file "
                     "/c/zq-rt/system/a.vkr is not merged: its name holds a line break"}}));

TEST(MalformedProductEdge, ProductFilesWhoseNamesCannotBeKeysAreSkipped) {
    vks_test::SystemDirectory dir;
    for (const char* name : {"x=y.vkr", "new\nline.vkr", "[s].vkr"}) {
        dir.writeProduct(name,
                         "[ZULComponents]\nx=x\n[x]\nFileName=x\n"
                         "Identifier=00000000-0000-0000-0000-00000000000a\n");
    }
    int writes = 0;
    const std::vector<std::string> lines = tracedBy([&] { runMerge(&writes); });
    EXPECT_EQ(writes, 1);  // only "[s].vkr": its key begins with the directory
    EXPECT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    expectStableFile(dir);
}

TEST(MalformedProductEdge, LongProductNamesAreMergedWithTheirStamp) {
    vks_test::SystemDirectory dir;
    const std::string name(60, 'p');
    dir.writeProduct(name + ".vkr",
                     "[ZULComponents]\nx=x\n[x]\nFileName=x\n"
                     "Identifier=00000000-0000-0000-0000-00000000000a\n");
    const std::vector<std::string> lines = tracedBy([] { runMerge(); });
    EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    EXPECT_NE(dir.registration().find("[x]\r\n"), std::string::npos);
    EXPECT_NE(dir.registration().find(name + ".vkr = \"1157595136 29440209\"\r\n"),
              std::string::npos);
    expectStableFile(dir);
}

TEST(MalformedProductEdge, BinaryGarbageNeverBreaksTheFile) {
    std::mt19937 random(20261224);
    for (int round = 0; round < 20; ++round) {
        vks_test::SystemDirectory dir;
        std::string garbage = "[ZULComponents]\n";
        const size_t size = random() % 3000;
        for (size_t i = 0; i < size; ++i) {
            // Mostly the bytes that give the grammar something to chew on.
            static const char k_Bytes[] = "[]=\";\\\n\r\t x0L";
            garbage += (random() % 2) ? k_Bytes[random() % (sizeof k_Bytes - 1)]
                                      : static_cast<char>(random() % 256);
        }
        dir.writeProduct("a.vkr", garbage);
        testing::internal::CaptureStdout();
        runMerge();
        testing::internal::GetCapturedStdout();
        expectStableFile(dir);
    }
}

TEST(ChangeDetection, WarnsOfUnreadableKeysAndMarksTheDictionaryAnyway) {
    vks_test::SystemDirectory dir;
    dir.root().writeFile(vks_test::k_RegistrationFile, "[dd]\nPrefix=x\nSchemaVersion=-1\n");
    dir.writeProduct("a.vkr", "[dd]\nSchemaVersion=1\n[ex]\nFileName=e\n");
    std::unique_ptr<vks_registration::RegistrationDocument> document;
    const std::vector<std::string> lines = tracedBy([&] { document = runMerge(); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Warning: Could not read id from section dd, result = 0",
                         "Warning: Could not read file name from section dd, result = 0",
                         "Warning: Could not read schema version from section dd, result = -5022",
                         "Warning: Could not read id from section dd in product vkr, result = 0"}));
    EXPECT_EQ(valueOf(*document, "dd", "FragmentRegistered"), "23");
    EXPECT_EQ(valueOf(*document, "ex", "FragmentRegistered"), "<none>");
}

TEST(ChangeDetection, UnchangedDictionaryIsStillMarkedWithoutWarnings) {
    vks_test::SystemDirectory dir;
    const std::string product =
        "[dd]\nIdentifier={00000000-0000-0000-0000-000000000001}\nFileName=dd\nSchemaVersion=1\n";
    dir.writeProduct("a.vkr", product);
    runMerge();
    dir.touch("a.vkr", vks_test::k_Billennium + 1);
    std::unique_ptr<vks_registration::RegistrationDocument> document;
    EXPECT_TRUE(tracedBy([&] { document = runMerge(); }).empty());
    EXPECT_EQ(valueOf(*document, "dd", "FragmentRegistered"), "23");
}

}  // namespace
