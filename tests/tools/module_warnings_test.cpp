// The module's errors and warnings reach the user whatever vkstrace.txt
// says: each once, on standard error, with board paths and printable text,
// and in the "warnings" of a JSON answer; the trace-control file itself is
// left as the user set it.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A component whose name is too long to be recorded in "VKRContentsSection":
// the merge warns of it.
void layLongName(const ToolRoot& root, const std::string& name) {
    root.files().writeFile(
        root.systemFile("long.vkr"),
        "[ZULComponents]\n" + name + " = " + name + "\n\n[" + name +
            "]\nIdentifier = {11111111-2222-3333-4444-555555555555}\nFileName = longdd\n");
}

// A jar that cannot be read to its end, with bytes that must not reach the
// terminal raw: the module keeps it as vksjar.ini.bad with an error.
void layUnreadableJar(const ToolRoot& root) {
    root.files().writeFile(root.systemFile("vksjar.ini"), std::string("abc\x01\xff\n[x\n"));
}

struct WarningCase {
    const char* what;
    void (*prepare)(const ToolRoot&);
    std::vector<std::string> arguments;
    std::string expected;  // the one line on standard error
    // A product that lost a component fails the merge; a command that
    // printed an error did not do all it was asked.
    int status;
};

const std::string k_LongName(300, 'L');

const WarningCase k_WarningCases[] = {
    {"a name too long to be recorded",
     [](const ToolRoot& root) { layLongName(root, k_LongName); },
     {"merge"},
     "vkstool: warning: Component " + k_LongName + " cannot be recorded in VKRContentsSection",
     1},
    {"a jar read in part",
     &layUnreadableJar,
     {"cookie", "set", "5"},
     "vkstool: error: settings file /c/zq-rt/system/vksjar.ini was not read to its end; it is kept "
     "as "
     "/c/zq-rt/system/vksjar.ini.bad before it is saved",
     1},
};

// Tracing off, errors only, and everything: the line is there once each
// time, and the file is not touched.
const char* const k_TraceWords[] = {"0 0\n", "1 0\n", "2 0\n"};

TEST(ToolModuleWarnings, ReachTheUserOnceWhateverTheTraceFileSays) {
    for (const WarningCase& warning : k_WarningCases) {
        for (const char* word : k_TraceWords) {
            SCOPED_TRACE(std::string(warning.what) + ", trace " + word);
            ToolRoot root;
            root.layExampleSystem();
            root.files().writeFile(root.systemFile("vkstrace.txt"), word);
            warning.prepare(root);
            const ToolRun run = root.run(warning.arguments);
            EXPECT_EQ(run.status, warning.status) << run.err;
            EXPECT_EQ(occurrences(run.err, warning.expected + "\n"), 1u) << run.err;
            // No host path and no raw byte of a file reaches the terminal.
            EXPECT_EQ(run.err.find(root.root()), std::string::npos) << run.err;
            for (unsigned char c : run.err)
                EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << run.err;
            EXPECT_EQ(root.files().readFile(root.systemFile("vkstrace.txt")), word);
        }
    }
}

TEST(ToolModuleWarnings, JsonAnswersCarryThem) {
    ToolRoot root;
    root.layExampleSystem();
    root.files().writeFile(root.systemFile("vkstrace.txt"), "0 0\n");
    layLongName(root, k_LongName);
    const ToolRun run = root.run({"--json", "merge"});
    ASSERT_EQ(run.status, 1) << run.err;
    const Json warnings = Json::parse(run.out)["warnings"];
    ASSERT_TRUE(warnings.is_array());
    EXPECT_EQ(warnings[0], Json({{"severity", "warning"},
                                 {"message", "Component " + k_LongName +
                                                 " cannot be recorded in VKRContentsSection"}}));
}

TEST(ToolModuleWarnings, ACleanCommandSaysNothing) {
    ToolRoot root;
    root.layExampleSystem();
    const ToolRun run = root.run({"--json", "merge"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Json::parse(run.out)["warnings"], Json::array());
}

TEST(ToolModuleWarnings, AFailureTheToolTellsWithItsCauseIsToldOnce) {
    ToolRoot root;
    root.layExampleSystem();
    root.files().writeFile(root.systemFile("iodd.out"), "not a module");
    const ToolRun run = root.run({"load-dictionaries"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(occurrences(run.err, "iodd.out"), 1u) << run.err;
}

TEST(ToolModuleWarnings, TheTraceCommandShowsTheUsersOwnLevel) {
    ToolRoot root;
    root.files().writeFile(root.systemFile("vkstrace.txt"), "0 0\n");
    const ToolRun run = root.run({"--json", "trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out)["level"], 0);
}

}  // namespace
}  // namespace vks_test
