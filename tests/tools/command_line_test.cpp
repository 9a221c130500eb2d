// The tool's command line: help on every level, and every mistake a user can
// make gives one clear line on standard error and exit status 2, before
// anything on disk is touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_root.h"

namespace vks_test {
namespace {

// Every command and group of the tool, as a user would name it.
std::vector<std::vector<std::string>> allCommands() {
    // The empty path stands for the tool itself, so the help test runs plain "vkstool --help" for
    // it. A group and each of its commands are entries of their own, because each level has its
    // own help. The list is kept by hand: the help test checks a new command once its path is
    // added here.
    std::vector<std::vector<std::string>> commands = {
        {},
        {"guid"},
        {"guid", "new"},
        {"guid", "parse"},
        {"guid", "struct"},
        {"convert"},
        {"convert", "i32"},
        {"convert", "u32"},
        {"convert", "f64"},
        {"convert", "bool"},
        {"convert", "type"},
        {"trace"},
    };
    for (const char* command : {"server", "client", "cache"})
        commands.push_back({"settings", command});
    commands.push_back({"settings"});
    commands.push_back({"identity"});
    commands.push_back({"cookie"});
    commands.push_back({"cookie", "set"});
    commands.push_back({"url"});
    commands.push_back({"resource"});
    for (const char* command :
         {"components", "component", "merge", "acknowledge", "binding", "load-dictionaries"}) {
        commands.push_back({command});
    }
    commands.push_back({"previous"});
    commands.push_back({"previous", "list"});
    commands.push_back({"previous", "remove"});
    return commands;
}

TEST(ToolHelp, EveryCommandAnswersHelpOnStandardOutput) {
    // Taken by value, since "--help" is appended to the path below.
    for (std::vector<std::string> command : allCommands()) {
        std::string name;
        // Each word brings its own leading space: {"guid", "new"} gives " guid new", and the top
        // level gives "". That lets name follow "vkstool" directly, with no stray space when the
        // path is empty.
        for (const std::string& word : command) name += " " + word;
        command.push_back("--help");
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.status, 0) << "vkstool" << name;
        // The usage line may stand anywhere in the output, but it must spell out the whole command
        // path.
        EXPECT_NE(run.out.find("Usage: vkstool" + name), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "") << "vkstool" << name;
        // For a terminal of 80 columns, with an example of the command.
        for (const std::string& line : lines(run.out)) {
            // size() counts bytes; a line of exactly 80 still passes.
            EXPECT_LE(line.size(), 80u) << "vkstool" << name << ": " << line;
        }
        // The newline in front makes "Example:" start a line of its own, and the very next line
        // must be a command, indented by two spaces.
        EXPECT_NE(run.out.find("\nExample:\n  vkstool "), std::string::npos) << "vkstool" << name;
    }
}

TEST(ToolHelp, TopLevelSaysTheStoreMustBeStopped) {
    const ToolRun run = runTool({"--help"});
    // The newline inside the searched text pins where the help wraps, so rewording the paragraph
    // around it can fail this test even if the advice is still there.
    EXPECT_NE(run.out.find("whose store is\nstopped"), std::string::npos) << run.out;
}

struct UsageCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores, as gtest demands.
    std::string name;
    // ROOT is replaced in each word before the run; words without it are passed on as written.
    std::vector<std::string> arguments;
    std::string message;  // the one line on standard error, without "vkstool: "
};

// The fixture's root stands where a case says ROOT.
std::string withRoot(std::string text, const std::string& root) {
    // The search goes on behind the inserted text, so a root path that itself contained "ROOT"
    // would not be replaced again without end. With the root /tmp/x, "ROOT/c" becomes "/tmp/x/c"
    // and the next search starts at position 6.
    for (size_t at = text.find("ROOT"); at != std::string::npos;
         at = text.find("ROOT", at + root.size()))
        text.replace(at, 4, root);
    return text;
}

// Carries the parameter and no state. The plain TEST(ToolUsage, ...) cases further down do not use
// this class: gtest runs them as suite ToolUsage and these as Mistakes/ToolUsage, so the shared
// name does not mix two fixtures in one suite.
class ToolUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ToolUsage, GivesOneLineAndStatusTwo) {
    ToolRoot root;
    const UsageCase& usage = GetParam();
    // A copy, because the parameter is const and the root's path differs from fixture to fixture.
    std::vector<std::string> arguments = usage.arguments;
    for (std::string& word : arguments) word = withRoot(word, root.root());
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Comparing the whole text, not searching in it, is what proves the "one line": a second
    // message or a missing newline fails the case.
    EXPECT_EQ(run.err, "vkstool: " + withRoot(usage.message, root.root()) + "\n");
}

// Where a message ends in "see ... --help", it names the deepest command recognised: "settings
// servr" points to the help of settings, not to the top level. Near misses get a "did you mean",
// while frobnicate resembles nothing and gets none. Range cases sit right at the edge: 256 is one
// past the last category set, a count of 0 one below the first allowed, and the short GUID has 11
// digits in its last group instead of 12. ROOT/c/zq-rt is used as a root that exists but has no
// system directory below it.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, ToolUsage,
    ::testing::Values(
        UsageCase{"NoCommandOfAGroup",
                  {"settings"},
                  "name a command: server, client, cache (see vkstool settings --help)"},
        UsageCase{
            "UnknownCommand", {"frobnicate"}, "unknown command frobnicate (see vkstool --help)"},
        UsageCase{"MisspeltCommand",
                  {"compnents"},
                  "unknown command compnents (did you mean components?) (see vkstool --help)"},
        UsageCase{"MisspeltSubcommand",
                  {"settings", "servr"},
                  "unknown command servr (did you mean server?) (see vkstool settings --help)"},
        UsageCase{"UnknownSubcommand",
                  {"guid", "frobnicate"},
                  "unknown command frobnicate (see vkstool guid --help)"},
        UsageCase{"MissingArgument",
                  {"convert", "i32"},
                  "TEXT is missing (see vkstool convert i32 --help)"},
        UsageCase{"ExtraArgument",
                  {"convert", "i32", "1", "2"},
                  "unexpected argument 2 (see vkstool convert i32 --help)"},
        UsageCase{"UnknownOption",
                  {"guid", "parse", "x", "--frobnicate"},
                  "unknown option --frobnicate (see vkstool guid parse --help)"},
        UsageCase{"UnknownOptionBeforeACommand",
                  {"--frobnicate"},
                  "unknown option --frobnicate (see vkstool --help)"},
        UsageCase{"MisspeltOption",
                  {"components", "--jsn"},
                  "unknown option --jsn (did you mean --json?) (see vkstool components --help)"},
        UsageCase{"NotANumber",
                  {"settings", "server", "--index", "abc"},
                  "--index: abc is not a number (see vkstool settings server --help)"},
        UsageCase{"TwoValuesForOne",
                  {"settings", "server", "--file", "a", "--file", "b"},
                  "--file takes one value, not 2 (see vkstool settings server --help)"},
        UsageCase{"OptionWithoutItsValue",
                  {"settings", "server", "--file"},
                  "--file needs a value (see vkstool settings server --help)"},
        UsageCase{"ShortGuidText",
                  {"guid", "parse", "790F6A90-E0D8-11D3-AA15-005004D131E"},
                  "not a GUID: \"790F6A90-E0D8-11D3-AA15-005004D131E\" (expected 8-4-4-4-12 "
                  "hexadecimal digits, braces optional)"},
        UsageCase{"MalformedGuidText",
                  {"guid", "struct", "{not-a-guid}"},
                  "not a GUID: \"{not-a-guid}\" (expected 8-4-4-4-12 hexadecimal digits, braces "
                  "optional)"},
        UsageCase{"MissingRoot",
                  {"--root", "/nonexistent/root", "guid", "new"},
                  "no such root directory: /nonexistent/root"},
        UsageCase{"RootWithoutSystemDirectory",
                  {"--root", "ROOT/c/zq-rt", "trace"},
                  "no system directory /c/zq-rt/system under the root ROOT/c/zq-rt"},
        UsageCase{"UnknownTraceLevel",
                  {"--root", "ROOT", "trace", "loud"},
                  "not a trace level: \"loud\" (0 off, 1 error, 2 warning, 3 detail)"},
        UsageCase{"TraceCategoriesOutOfRange",
                  {"--root", "ROOT", "trace", "3", "256"},
                  "not a set of trace categories: \"256\" (a number from 0 to 255, or 0x00 to "
                  "0xFF; bit n switches on category n)"},
        UsageCase{"CountOutOfRange",
                  {"guid", "new", "--count", "0"},
                  "--count: 0 is not between 1 and 1000 (see vkstool guid new --help)"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(ToolUsage, RootThatIsAFileIsNoRoot) {
    ToolRoot root;
    // writeFile takes a path inside the root, whereas the tool is given the host's path,
    // root.root() + "/plain", for the same file.
    root.files().writeFile("/plain", "x");
    const ToolRun run = runTool({"--root", root.root() + "/plain", "trace"});
    EXPECT_EQ(run.status, 2);
    // The path exists, yet the answer is the one for a missing directory: a root has to be a
    // directory.
    EXPECT_EQ(run.err, "vkstool: no such root directory: " + root.root() + "/plain\n");
}

TEST(ToolUsage, RootComesFromTheEnvironmentWithoutTheOption) {
    ToolRoot root;
    root.files().writeFile(root.systemFile("vkstrace.txt"), "1 0\n");
    // The root goes in as runTool's third argument instead of as --root. Level 1 in the answer can
    // come from the file written above; a root without that file reports the word 0x00000000, as
    // the ToolTrace tests show.
    const ToolRun run = runTool({"--json", "trace"}, "", root.root());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"level\": 1"), std::string::npos) << run.out;
}

TEST(ToolUsage, VersionIsTheProjects) {
    // The second form shows that --version is answered even after a command's name: the output is
    // the version alone, with no component listed.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--version"}, {"components", "--version"}}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string("vkstool ") + VKS_PROJECT_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// Commands that never touch the disk do not care whether the root exists;
// those that do refuse it before anything happens.
TEST(ToolUsage, OnlyCommandsThatUseTheDiskCheckTheRoot) {
    const std::string missing = "/nonexistent/root";
    // Arguments paired with the expected output. An empty output means it is not compared here;
    // what the guid commands print is checked by the conversion tests.
    const std::vector<std::pair<std::vector<std::string>, std::string>> offDisk = {
        {{"convert", "i32", "12"}, "12\n"},
        {{"guid", "parse", "790F6A90-E0D8-11D3-AA15-005004D131EE"}, ""},
        {{"guid", "struct", "790F6A90-E0D8-11D3-AA15-005004D131EE"}, ""},
    };
    for (const auto& [arguments, out] : offDisk) {
        std::vector<std::string> withMissingRoot = {"--root", missing};
        // The option goes in front, giving for instance "--root /nonexistent/root convert i32 12".
        withMissingRoot.insert(withMissingRoot.end(), arguments.begin(), arguments.end());
        const ToolRun run = runTool(withMissingRoot);
        EXPECT_EQ(run.status, 0) << arguments.front() << ": " << run.err;
        if (!out.empty()) {
            EXPECT_EQ(run.out, out);
        }
    }
    // a.vke does not exist either, but the message expected below is about the root, so the root
    // has to be checked before the file is looked for.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"components"},
                                               {"settings", "server"},
                                               {"trace"},
                                               {"resource", "a.vke", "DisplayName"}}) {
        std::vector<std::string> withMissingRoot = {"--root", missing};
        withMissingRoot.insert(withMissingRoot.end(), arguments.begin(), arguments.end());
        const ToolRun run = runTool(withMissingRoot);
        EXPECT_EQ(run.status, 2) << arguments.front();
        EXPECT_EQ(run.err, "vkstool: no such root directory: " + missing + "\n");
    }
}

TEST(ToolUsage, GlobalOptionsMayFollowTheCommand) {
    ToolRoot root;
    const ToolRun run = runTool({"convert", "bool", "yes", "--json"});
    EXPECT_EQ(run.status, 0);
    // Compared as text rather than as parsed JSON, which also pins the order of the keys, the
    // indentation and the final newline. A key added to the answer has to be added here too.
    EXPECT_EQ(
        run.out,
        "{\n  \"schema\": 1,\n  \"command\": \"convert bool\",\n  \"type\": \"bool\",\n  "
        "\"input\": \"yes\",\n  \"value\": true,\n  \"text\": \"True\",\n  \"warnings\": []\n}\n");
}

}  // namespace
}  // namespace vks_test
