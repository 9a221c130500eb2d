// guid, convert and trace: the module's own readings of text, shown as a
// table for people and as JSON for scripts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;

struct ConversionCase {
    std::string name;
    std::vector<std::string> arguments;
    // The whole of standard output, final newline included.
    std::string out;
};

class ToolConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ToolConversion, PrintsTheModulesAnswer) {
    const ToolRun run = runTool(GetParam().arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    // Text that holds no number is not an error or even a warning here: "apples" reads as 0 with
    // status 0 and nothing on standard error.
    EXPECT_EQ(run.err, "");
}

// The two u32 cases print the same number for different reasons: "-1" wraps round to 2^32 - 1,
// while 4294967296 is one too large and stops at the maximum. For f64, 15 significant digits are
// kept, so 123456789012345|678 rounds up to 1.23456789012346e+17. Numbers skip leading spaces but
// bool does not, hence " true" is False. In a GUID's struct form leading zeros are dropped, so 04
// prints as 0x4 and a zero as a bare 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToolConversion,
    ::testing::Values(
        ConversionCase{"I32Saturates", {"convert", "i32", "4294967295"}, "2147483647\n"},
        ConversionCase{"I32ReadsItsPrefix", {"convert", "i32", "  -17apples"}, "-17\n"},
        ConversionCase{"I32WithoutNumber", {"convert", "i32", "apples"}, "0\n"},
        ConversionCase{"U32MinusWraps", {"convert", "u32", "-1"}, "4294967295\n"},
        ConversionCase{"U32Saturates", {"convert", "u32", "4294967296"}, "4294967295\n"},
        ConversionCase{"F64FifteenDigits", {"convert", "f64", "0.1"}, "0.1\n"},
        ConversionCase{
            "F64Exponent", {"convert", "f64", "123456789012345678"}, "1.23456789012346e+17\n"},
        ConversionCase{"BoolYes", {"convert", "bool", "YES"}, "True\n"},
        ConversionCase{"BoolOneIsFalse", {"convert", "bool", "1"}, "False\n"},
        ConversionCase{"BoolNoTrimming", {"convert", "bool", " true"}, "False\n"},
        ConversionCase{"GuidStruct",
                       {"guid", "struct", "{790F6A90-E0D8-11D3-AA15-005004D131EE}"},
                       "{0x790f6a90,0xe0d8,0x11d3,{0xaa,0x15,0,0x50,0x4,0xd1,0x31,0xee}}\n"},
        ConversionCase{
            "GuidParseLowerCaseWithoutBraces",
            {"guid", "parse", "790f6a90-e0d8-11d3-aa15-005004d131ee"},
            "guid:   {790F6A90-E0D8-11D3-AA15-005004D131EE}\n"
            "struct: {0x790f6a90,0xe0d8,0x11d3,{0xaa,0x15,0,0x50,0x4,0xd1,0x31,0xee}}\n"},
        ConversionCase{"GuidParseNull",
                       {"guid", "parse", "00000000-0000-0000-0000-000000000000"},
                       "guid:   {00000000-0000-0000-0000-000000000000}\n"
                       "struct: {0,0,0,{0,0,0,0,0,0,0,0}}\n"},
        ConversionCase{"AttributeType",
                       {"convert", "type", "REF"},
                       "code:               5\n"
                       "name:               reference\n"
                       "enumerator:         vksReferenceType\n"
                       "vks type:           IvksObject*\n"
                       "neo type:           TNeoIDSwizzler<CNeoPersist>\n"
                       "neo data type:      kNeoIDSwizzlerDataType\n"
                       "neo type name:      kNeoIDSwizzlerType\n"
                       "internal data type: 0x20C0\n"
                       "external data type: 0x20C0\n"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(ToolConversionJson, CarriesInputValueAndText) {
    // One below the smallest 32-bit integer, so the value stops at -2147483648 while "input" keeps
    // the text as it was typed.
    const ToolRun i32 = runTool({"--json", "convert", "i32", "-2147483649"});
    ASSERT_EQ(i32.status, 0);
    // Parsed before comparing, so the order of keys and the spacing do not matter, but a key too
    // many or too few fails.
    EXPECT_EQ(Json::parse(i32.out), Json({{"schema", 1},
                                          {"command", "convert i32"},
                                          {"type", "i32"},
                                          {"input", "-2147483649"},
                                          {"value", -2147483648LL},
                                          {"text", "-2147483648"},
                                          {"warnings", Json::array()}}));

    // JSON has no way to write an infinity, so "value" is null and a script has to take the answer
    // from "text".
    const ToolRun infinite = runTool({"--json", "convert", "f64", "-1e999"});
    ASSERT_EQ(infinite.status, 0);
    EXPECT_EQ(Json::parse(infinite.out), Json({{"schema", 1},
                                               {"command", "convert f64"},
                                               {"type", "f64"},
                                               {"input", "-1e999"},
                                               {"value", nullptr},
                                               {"text", "-inf"},
                                               {"warnings", Json::array()}}));

    const ToolRun type = runTool({"--json", "convert", "type", "no such type"});
    // An unknown type name is an answer, not a mistake: status 0 with code 0, the unspecified
    // type.
    ASSERT_EQ(type.status, 0);
    const Json answer = Json::parse(type.out);
    EXPECT_EQ(answer["value"], 0);
    EXPECT_EQ(answer["enumerator"], "vksUnspecifiedType");

    // Mixed case goes in; upper case with braces comes out.
    const ToolRun guid =
        runTool({"guid", "parse", "{790f6a90-E0D8-11d3-aa15-005004d131ee}", "--json"});
    ASSERT_EQ(guid.status, 0);
    EXPECT_EQ(Json::parse(guid.out)["guid"], "{790F6A90-E0D8-11D3-AA15-005004D131EE}");
}

TEST(ToolGuidNew, CreatesDistinctGuidsThroughTheRpcModule) {
    ToolRoot root;
    // Has to come before the run: without this module "guid new" fails, as the next test shows.
    root.layRpcModule();
    const ToolRun run = root.run({"--json", "guid", "new", "--count", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json guids = Json::parse(run.out)["guids"];
    ASSERT_EQ(guids.size(), 3u);
    for (const Json& guid : guids) {
        // A round trip: "guid struct" refuses malformed text with status 2, so status 0 shows that
        // each new GUID is well formed. It needs no root, since it does not use the disk.
        const ToolRun back = runTool({"guid", "struct", guid.get<std::string>()});
        EXPECT_EQ(back.status, 0) << guid;
    }
    EXPECT_NE(guids[0], guids[1]);
    EXPECT_NE(guids[1], guids[2]);
}

TEST(ToolGuidNew, WithoutTheRpcModuleNamesTheModulesAnswer) {
    ToolRoot root;
    const ToolRun run = root.run({"guid", "new"});
    // Status 1, not 2: the command line was right and the work itself failed.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The path shown is the one inside the root, not the host's path to the temporary directory.
    EXPECT_EQ(run.err,
              "vkstool: vksCreateGuid: the RPC module /c/zq-rt/system/zqrpcs.out could not be "
              "loaded (put the platform's zqrpcs.out in the system directory)\n");
}

TEST(ToolTrace, WritesTheControlFileTheModuleReadsNextTime) {
    ToolRoot root;
    const std::string file = root.systemFile("vkstrace.txt");

    const ToolRun none = root.run({"--json", "trace"});
    // With no control file yet the trace is simply off, which is not a failure.
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(Json::parse(none.out)["word"], "0x00000000");

    const ToolRun set = root.run({"trace", "detail", "0x12"});
    ASSERT_EQ(set.status, 0) << set.err;
    // The level's name and the hexadecimal set are both stored as decimal numbers: detail is 3 and
    // 0x12 is 18.
    EXPECT_EQ(root.files().readFile(file), "3 18\n");
    // The trace word holds the level in its lowest four bits and the categories above them: 0x12
    // shifted left by 4 is 0x120, and with level 3 that makes 0x123.
    EXPECT_EQ(set.out,
              "file:       /c/zq-rt/system/vkstrace.txt\n"
              "level:      3 (detail)\n"
              "categories: 0x12\n"
              "trace word: 0x00000123\n");

    // A fresh process, and so a fresh load of the module, reads it.
    const ToolRun shown = root.run({"--json", "trace"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The same state as the table, but here the categories are the plain number 18, while the word
    // stays a hexadecimal string.
    EXPECT_EQ(Json::parse(shown.out), Json({{"schema", 1},
                                            {"command", "trace"},
                                            {"file", "/c/zq-rt/system/vkstrace.txt"},
                                            {"level", 3},
                                            {"level_name", "detail"},
                                            {"categories", 18},
                                            {"word", "0x00000123"},
                                            {"warnings", Json::array()}}));

    const ToolRun off = root.run({"trace", "0"});
    ASSERT_EQ(off.status, 0);
    // Categories left out are written as 0, so the 18 stored before is not kept.
    EXPECT_EQ(root.files().readFile(file), "0 0\n");
}

// The word the tool shows is the one the module reads from the same file,
// numbers past 32 bits included.
struct ShownWordCase {
    // Written to the control file as it stands, without a final newline.
    std::string contents;
    std::string word;
};

class ToolTraceWord : public ::testing::TestWithParam<ShownWordCase> {};

TEST_P(ToolTraceWord, IsTheWordTheModuleReads) {
    ToolRoot root;
    // The file is written directly because the command itself refuses such values: categories past
    // 255 are a usage error.
    root.files().writeFile(root.systemFile("vkstrace.txt"), GetParam().contents);
    const ToolRun run = root.run({"--json", "trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out)["word"], GetParam().word) << GetParam().contents;
}

// A number past 32 bits stops at 0xFFFFFFFF. As the level it fills the whole word; as the
// categories it is shifted left by 4, which leaves the level's four bits zero: 0xFFFFFFF0. A level
// of "-1" wraps to the same full word, and "junk" counts as 0 categories.
INSTANTIATE_TEST_SUITE_P(Contents, ToolTraceWord,
                         ::testing::Values(ShownWordCase{"4294967296 0", "0xFFFFFFFF"},
                                           ShownWordCase{"0 4294967296", "0xFFFFFFF0"},
                                           ShownWordCase{"-1", "0xFFFFFFFF"},
                                           ShownWordCase{"2 junk", "0x00000002"}));

TEST(ToolTrace, AFileThatCannotBeReplacedIsAFailure) {
    ToolRoot root;
    // A directory in the file's place cannot be renamed over.
    root.files().writeFile(root.systemFile("vkstrace.txt/inside"), "");
    const ToolRun run = root.run({"trace", "1"});
    // "trace 1" is a valid command line, so this is a failure of the work, status 1, and not a
    // usage error.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "vkstool: error: /c/zq-rt/system/vkstrace.txt was not written (it is not a regular file): "
        "nothing was saved\n");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace vks_test
