// The contract of --json for scripts: every command, failed ones included,
// writes exactly one JSON document on standard output, which follows the
// schema in docs/vkstool.schema.json (checked by Debian's python3-jsonschema
// on the tool's real output) and opens with the schema version and the
// command; the exit status says what happened.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "installed_system.h"
#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;

// Runs the tool in throwaway roots and checks its JSON output, exit status and documentation. A
// table of command lines is run in order against one shared system, so the changes of a row stay
// for the rows after it; each output is parsed, compared with its row and kept in a file. The kept
// files, deliberately wrong documents and the Markdown examples go through the same external
// validator process, whose exit status decides. The remaining tests match finding codes against
// the README, and check exit statuses and a merge that fails in part.
struct JsonRun {
    std::vector<std::string> words;  // after --json
    int status;
    const char* command;    // the document's "command", or null
    const char* errorKind;  // the "error"'s kind, or null for none
};

// The binding row passes this in lower case without braces.
const char* k_Class = "359d77e9-8ffc-47ea-a7cd-f4aa0928a5a6";

// Every command of the tool, in an order in which each finds what it needs
// (the later ones change the system directory), and failures of each kind.
std::vector<JsonRun> everyCommand(const std::string& package, const std::string& root) {
    // Status 1 goes with the kinds "module" and "failure", status 2 with "usage". A usage error
    // after a known command still names it, as "graph --format svg" does; an unknown command gives
    // null. The "--" before "-12" keeps the number from being read as an option. "previous list"
    // has to come before "previous remove", and "merge --dry-run" before the real merge.
    return {
        {{"--version"}, 0, "--version", nullptr},
        {{"--help"}, 0, "--help", nullptr},
        {{"guid", "new", "--count", "2"}, 0, "guid new", nullptr},
        {{"guid", "parse", "790f6a90-e0d8-11d3-aa15-005004d131ee"}, 0, "guid parse", nullptr},
        {{"guid", "struct", "790f6a90-e0d8-11d3-aa15-005004d131ee"}, 0, "guid struct", nullptr},
        {{"convert", "i32", "--", "-12"}, 0, "convert i32", nullptr},
        {{"convert", "u32", "4294967295"}, 0, "convert u32", nullptr},
        {{"convert", "f64", "-1e999"}, 0, "convert f64", nullptr},
        {{"convert", "bool", "yes"}, 0, "convert bool", nullptr},
        {{"convert", "type", "guid array"}, 0, "convert type", nullptr},
        {{"trace"}, 0, "trace", nullptr},
        {{"settings", "server"}, 0, "settings server", nullptr},
        {{"settings", "server", "--index", "7"}, 1, "settings server", "module"},
        {{"settings", "client", "--storage", "line2"}, 0, "settings client", nullptr},
        {{"settings", "client", "--storage", "line2", "--allocate"}, 0, "settings client", nullptr},
        {{"settings", "cache"}, 0, "settings cache", nullptr},
        {{"identity"}, 0, "identity", nullptr},
        {{"identity", "--create"}, 0, "identity", nullptr},
        {{"cookie"}, 0, "cookie", nullptr},
        {{"cookie", "set", "42"}, 0, "cookie set", nullptr},
        {{"url"}, 0, "url", nullptr},
        {{"resource", "motionexperts.vke", "DisplayName", "--separator", "/"},
         0,
         "resource",
         nullptr},
        {{"resource", "motionexperts.vke", "DisplayName", "--limit", "4"}, 0, "resource", nullptr},
        {{"components"}, 0, "components", nullptr},
        {{"components", "--type", "dictionary", "-o", "name", "motion*"}, 0, "components", nullptr},
        {{"--root", root, "components"}, 0, "components", nullptr},
        {{"component", "motiondd"}, 0, "component", nullptr},
        {{"component", "AxisExpert"}, 0, "component", nullptr},
        {{"component", "NoSuchComponent"}, 1, "component", "failure"},
        {{"binding", "object-expert", k_Class}, 0, "binding", nullptr},
        {{"merge", "--dry-run"}, 0, "merge", nullptr},
        {{"merge"}, 0, "merge", nullptr},
        {{"acknowledge"}, 0, "acknowledge", nullptr},
        {{"previous", "list"}, 0, "previous list", nullptr},
        {{"check"}, 0, "check", nullptr},
        {{"check", "--product", package}, 0, "check", nullptr},
        {{"check", "--fail-on", "fatal"}, 2, "check", "usage"},
        {{"graph"}, 0, "graph", nullptr},
        {{"--root", root, "check"}, 0, "check", nullptr},
        {{"diff", root, root}, 0, "diff", nullptr},
        {{"diff", root, root + "/none"}, 2, "diff", "usage"},
        {{"completion", "zsh"}, 0, "completion", nullptr},
        {{"graph", "--format", "svg"}, 2, "graph", "usage"},
        {{"load-dictionaries"}, 0, "load-dictionaries", nullptr},
        {{"previous", "remove"}, 0, "previous remove", nullptr},
        {{"trace", "2"}, 0, "trace", nullptr},
        {{"no-such-command"}, 2, nullptr, "usage"},
    };
}

// Puts a space before each word, the first included: {"--json", "trace"} gives " --json trace".
// The text serves failure messages, not the running of a command.
std::string wordsOf(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += " " + word;
    return text;
}

// What the validator printed, and how it ended.
struct Validation {
    // Stays -1 when no validator could be started, which equals neither the 0 nor the 1 that the
    // tests expect, so such a run fails both kinds of test.
    int status = -1;
    std::string out;
};

// Checks all the files in one validator process, so the status speaks for the whole set and the
// output has to tell which document was refused.
Validation validate(const std::vector<std::string>& files) {
    std::string command = std::string(VKS_PYTHON3) + " " + VKS_JSON_VALIDATOR + " " +
                          VKS_JSON_SCHEMA + " ";
    // The quotes keep a path with spaces as one shell word; the path itself must hold no single
    // quote.
    for (const std::string& file : files) command += " '" + file + "'";
    Validation validation;
    // Standard error is joined to standard output, so that the validator's complaints and a
    // failure to start it both reach the test's message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return validation;
    char buffer[4096];
    // Reads until fread returns 0, at the end of the output. Closing the pipe earlier could end a
    // validator that is still writing, and its status would then be lost.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        validation.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256. A
    // validator ended by a signal becomes -1.
    validation.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return validation;
}

TEST(ToolJson, EveryCommandWritesOneDocumentThatFollowsTheSchema) {
    InstalledSystem system;
    // This product lies outside the system directory and is handed to "check --product" by its
    // host path.
    system.root().files().writeFile("/pkg/line.vkr",
                                    "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n"
                                    "Identifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F60}\n"
                                    "FileName = motionexperts.vke\n");
    const std::string package = system.root().files().hostPath("/pkg/line.vkr");
    std::vector<std::string> files;
    for (const JsonRun& row : everyCommand(package, system.root().root())) {
        // The option comes before the row's words, so in rows that start with "--root" it is the
        // first of two global options.
        std::vector<std::string> words = {"--json"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        const ToolRun run = system.root().run(words);
        const std::string shown = wordsOf(words) + "\n" + run.out + run.err;
        EXPECT_EQ(run.status, row.status) << shown;
        Json document;
        // Parsing refuses empty output and anything but white space after the first document,
        // which is what proves that there is exactly one. A failure ends the test, as the checks
        // below need the document.
        ASSERT_NO_THROW(document = Json::parse(run.out)) << shown;
        EXPECT_EQ(document["schema"], 1) << shown;
        // The key must hold a JSON null when no command was recognised. Both branches are made
        // Json because a null char pointer can't be turned into a string.
        EXPECT_EQ(document["command"], row.command ? Json(row.command) : Json(nullptr)) << shown;
        if (row.errorKind) {
            EXPECT_EQ(document["error"]["kind"], row.errorKind) << shown;
            // The message is the line on standard error.
            EXPECT_NE(run.err.find(document["error"]["message"].get<std::string>()),
                      std::string::npos)
                << shown;
        } else {
            // On success the key must be absent; an "error" holding null would fail here.
            EXPECT_FALSE(document.contains("error")) << shown;
        }
        // The number of files kept so far makes the names distinct: /out/0.json, /out/1.json and
        // so on.
        const std::string name = "/out/" + std::to_string(files.size()) + ".json";
        // The tool's bytes are kept as written, not the parsed document printed again, so the
        // validator judges the real output.
        system.root().files().writeFile(name, run.out);
        files.push_back(system.root().files().hostPath(name));
    }
    const Validation validation = validate(files);
    EXPECT_EQ(validation.status, 0) << validation.out;
}

// A document that does not follow the schema is refused: the validation
// can fail.
TEST(ToolJson, TheSchemaRefusesADocumentOfAnotherShape) {
    ToolRoot root;
    // Each document breaks one rule: a string where the cookie is a number, another schema
    // version, a key the schema doesn't know, and a finding code outside the list.
    const std::vector<std::string> wrong = {
        R"({"schema": 1, "command": "cookie", "warnings": [], "last_cookie": "five"})",
        R"({"schema": 2, "command": "cookie", "warnings": [], "last_cookie": 5})",
        R"({"schema": 1, "command": "cookie", "warnings": [], "last_cookie": 5, "where": "x"})",
        R"({"schema": 1, "command": "check", "warnings": [], "findings": [{"code": "no-such-code",
            "severity": "error", "file": "f", "section": null, "key": null, "problem": "p", "action": "a"}]})",
    };
    // One validation for each document, since in a joint run a single refusal would hide that
    // another was accepted.
    for (const std::string& text : wrong) {
        root.files().writeFile("/wrong.json", text);
        const Validation validation = validate({root.files().hostPath("/wrong.json")});
        // Exactly 1, not merely nonzero: a validator that could not be started or was killed gives
        // -1 and must not count as a refusal.
        EXPECT_EQ(validation.status, 1) << text << "\n" << validation.out;
    }
}

// The blocks of a Markdown file fenced as ```json.
std::vector<std::string> jsonBlocks(const std::string& path) {
    // A file that can't be opened gives no lines and thus an empty list, which the caller's
    // minimum count catches.
    std::ifstream file(path);
    std::vector<std::string> blocks;
    std::string line;
    bool inBlock = false;
    while (std::getline(file, line)) {
        // The whole line must match, so an indented fence or one with trailing spaces opens no
        // block. Fences of other kinds, and the lines in them, fall through all three branches.
        if (!inBlock && line == "```json") {
            blocks.emplace_back();
            inBlock = true;
        } else if (inBlock && line == "```") {
            inBlock = false;
        } else if (inBlock) {
            // getline drops the line end, so it is put back to keep the block's lines apart.
            blocks.back() += line + "\n";
        }
    }
    // A block still open at the end of the file is returned too, with the lines read so far.
    return blocks;
}

// The examples of docs/vkstool-json.md are documents of the schema, one for
// each command at least.
TEST(ToolJson, TheDocumentedExamplesFollowTheSchema) {
    // Only lends a directory for the example files; the tool itself is not run here.
    ToolRoot root;
    const std::vector<std::string> blocks = jsonBlocks(VKS_JSON_SHAPES);
    // Stops the test when the document is missing or its fences are no longer recognised; an empty
    // list would leave nothing to validate.
    ASSERT_GE(blocks.size(), 25u) << VKS_JSON_SHAPES;
    std::vector<std::string> files;
    std::set<std::string> commands;
    for (const std::string& block : blocks) {
        const std::string name = "/example" + std::to_string(files.size()) + ".json";
        root.files().writeFile(name, block);
        files.push_back(root.files().hostPath(name));
        // With exceptions off, a malformed block gives a discarded value, which is no object. It
        // names no command, but its file is already in the list, so the validator still has to
        // judge it.
        const Json document = Json::parse(block, nullptr, false);
        if (document.is_object() && document["command"].is_string())
            commands.insert(document["command"]);
    }
    // The list is kept by hand: a new command's example is demanded once its name stands here.
    for (const char* command : {"guid new",
                                "guid parse",
                                "guid struct",
                                "convert i32",
                                "convert type",
                                "trace",
                                "settings server",
                                "settings client",
                                "settings cache",
                                "identity",
                                "cookie",
                                "url",
                                "resource",
                                "components",
                                "component",
                                "merge",
                                "acknowledge",
                                "binding",
                                "previous list",
                                "load-dictionaries",
                                "check",
                                "graph",
                                "diff",
                                "completion",
                                "--version",
                                "--help"}) {
        // A set holds each name once, so several examples of a command still count as 1 and a
        // missing one as 0.
        EXPECT_EQ(commands.count(command), 1u)
            << command << " has no example in " << VKS_JSON_SHAPES;
    }
    const Validation validation = validate(files);
    EXPECT_EQ(validation.status, 0) << validation.out;
}

// Each code a finding can have, as finding_codes.h lists them, has an entry
// of its own in the README's troubleshooting: "- `code` (severity): ...".
TEST(ToolJson, EachFindingCodeHasItsOwnTroubleshootingEntry) {
    std::ifstream codesFile(VKS_FINDING_CODES);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string codes((std::istreambuf_iterator<char>(codesFile)),
                            std::istreambuf_iterator<char>());
    std::ifstream readmeFile(VKS_README_PATH);
    const std::string readme((std::istreambuf_iterator<char>(readmeFile)),
                             std::istreambuf_iterator<char>());
    // The delimiter "re" is needed because the pattern contains a parenthesis followed by a quote,
    // which would end a plain raw string. Group 1 is the code's text.
    const std::regex code(R"re(constexpr char k_\w+\[\] = "([a-z-]+)";)re");
    int count = 0;
    for (auto at = std::sregex_iterator(codes.begin(), codes.end(), code);
         at != std::sregex_iterator(); ++at) {
        const std::string name = (*at)[1];
        // The leading line break ties the entry to the start of a line, so a code mentioned inside
        // another entry doesn't count. Codes consist of lower-case letters and hyphens, so they
        // need no escaping in the pattern.
        const std::regex entry("\n- `" + name + "` \\((error|warning|note)\\): ");
        EXPECT_TRUE(std::regex_search(readme, entry))
            << name << " has no entry of its own in README.md";
        ++count;
    }
    // Without this minimum, an unreadable header or a changed style of declaration would match
    // nothing and the loop would pass unnoticed.
    EXPECT_GE(count, 29);
}

// What check answers by the level asked: the fresh example system holds
// notes only (products a start would merge); a product whose identifier is
// no GUID adds a warning (the merge's), a missing RPC module an error.
enum class Added { Nothing, Warning, Error };

// Expected statuses are 0 when no finding reaches the level, 3 when one does, and 2 when the
// options themselves are refused.
struct FailOnCase {
    const char* name;
    Added added;
    std::vector<std::string> options;
    int status;
};

class ToolCheckFailOn : public ::testing::TestWithParam<FailOnCase> {};

// The system is laid but neither merged nor acknowledged, so its products are still waiting and
// give the notes that the cases count on.
TEST_P(ToolCheckFailOn, ExitsWithThreeWhenAFindingReachesTheLevel) {
    ToolRoot root;
    root.layExampleSystem();
    // The error is made by leaving something out, the warning by adding a product file.
    if (GetParam().added != Added::Error) root.layRpcModule();
    const std::string product = "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n";
    if (GetParam().added == Added::Warning)
        root.files().writeFile(root.systemFile("line.vkr"),
                               product + "Identifier = not-a-guid\nFileName = x.vke\n");
    std::vector<std::string> words = {"check"};
    words.insert(words.end(), GetParam().options.begin(), GetParam().options.end());
    const ToolRun run = root.run(words);
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
}

// The cases pin the default level at error: a warning alone gives 0, an error 3. "--strict" acts
// like "--fail-on warning", so notes still give 0 and a warning 3. Giving both options is a usage
// error, 2. The last argument names each test after its case, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Levels, ToolCheckFailOn,
    ::testing::Values(FailOnCase{"NotesByDefault", Added::Nothing, {}, 0},
                      FailOnCase{"NotesOnError", Added::Nothing, {"--fail-on", "error"}, 0},
                      FailOnCase{"NotesOnWarning", Added::Nothing, {"--fail-on", "warning"}, 0},
                      FailOnCase{"NotesStrict", Added::Nothing, {"--strict"}, 0},
                      FailOnCase{"NotesOnNote", Added::Nothing, {"--fail-on", "note"}, 3},
                      FailOnCase{"WarningByDefault", Added::Warning, {}, 0},
                      FailOnCase{"WarningOnWarning", Added::Warning, {"--fail-on", "warning"}, 3},
                      FailOnCase{"WarningStrict", Added::Warning, {"--strict"}, 3},
                      FailOnCase{"ErrorByDefault", Added::Error, {}, 3},
                      FailOnCase{"ErrorOnNote", Added::Error, {"--fail-on", "note"}, 3},
                      FailOnCase{
                          "StrictWithFailOn", Added::Nothing, {"--strict", "--fail-on", "note"}, 2},
                      FailOnCase{"UnknownLevel", Added::Nothing, {"--fail-on", "fatal"}, 2}),
    [](const ::testing::TestParamInfo<FailOnCase>& info) { return info.param.name; });

// A command that answered in part before it failed still writes one
// document: what it answered, and the error.
TEST(ToolJson, AMergeThatDoesNotTakeAProductAnswersItAndTheErrorInOneDocument) {
    ToolRoot root;
    root.layExampleSystem();
    // Text without a section header makes this a product the merge can't take, next to the
    // example's good ones.
    root.files().writeFile(root.systemFile("bad.vkr"), "no section at all\n");
    const ToolRun run = root.run({"--json", "merge"});
    EXPECT_EQ(run.status, 1) << run.err;
    Json document;
    ASSERT_NO_THROW(document = Json::parse(run.out)) << run.out;
    EXPECT_EQ(document["error"]["kind"], "failure");
    EXPECT_FALSE(document["products"].empty());
    // Only the last line of standard error has to be the error, with the same message as the
    // document; other lines may come before it.
    EXPECT_EQ(lines(run.err).back(), "vkstool: " + std::string("error: ") +
                                         document["error"]["message"].get<std::string>());
}

}  // namespace
}  // namespace vks_test
