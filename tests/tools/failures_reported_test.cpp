// Nothing that failed is reported as done: whether a change was saved is
// told by the file read back, and an answer that cannot reach standard
// output fails the command.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool_process.h"
#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;

TEST(ToolFailuresReported, AMergeOverAnUnreadableRegistrationFileIsSaved) {
    ToolRoot root;
    root.layExampleSystem();
    // A UTF-16 file: the module keeps it as vks.vkr.bad and writes the merge
    // in its place, which is saved although the trace names vks.vkr.
    root.files().writeFile(root.systemFile("vks.vkr"),
                           std::string("\xFF\xFE[\0Z\0U\0L\0]\0\r\0\n\0", 16));
    const ToolRun merge = root.run({"--json", "merge"});
    EXPECT_EQ(merge.err.find("nothing was saved"), std::string::npos) << merge.err;
    // The module's error about the old file still fails the command.
    EXPECT_NE(
        merge.err.find(
            "vkstool: error: registration file /c/zq-rt/system/vks.vkr was not read to its end"),
        std::string::npos)
        << merge.err;
    EXPECT_EQ(merge.status, 1);
    const Json answer = Json::parse(merge.out);
    EXPECT_EQ(answer["saved"], true) << merge.out;
    EXPECT_TRUE(root.files().exists(root.systemFile("vks.vkr.bad")));
    EXPECT_NE(root.files().readFile(root.systemFile("vks.vkr")).find("[motiondd]"),
              std::string::npos);
}

TEST(ToolFailuresReported, AnAnswerThatCannotReachStandardOutputFails) {
    ToolRoot root;
    root.layExampleSystem();
    const std::vector<std::vector<std::string>> commands = {
        {"components"},
        {"--json", "components"},
        {"merge", "--dry-run"},
        {"guid", "parse", "790F6A90-E0D8-11D3-AA15-005004D131EE"}};
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> arguments = {"--root", root.root()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ToolRun run = runTool(arguments, "", "", "/dev/full");
        EXPECT_EQ(run.status, 1) << command.back() << run.err;
        EXPECT_NE(
            run.err.find(
                "vkstool: error: the answer could not be written to standard output (No space left "
                "on device)\n"),
            std::string::npos)
            << command.back() << run.err;
    }
}

}  // namespace
}  // namespace vks_test
