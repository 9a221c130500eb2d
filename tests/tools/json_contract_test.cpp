// The contract of --json for scripts: every command, failed ones included,
// writes exactly one JSON document on standard output, which follows the
// schema in docs/vkstool.schema.json (checked by Debian's python3-jsonschema
// on the tool's real output) and opens with the schema version and the
// command; the exit status says what happened.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "installed_system.h"
#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;

struct JsonRun {
    std::vector<std::string> words;  // after --json
    int status;
    const char* command;  // the document's "command", or null
    const char* errorKind;  // the "error"'s kind, or null for none
};

const char* k_Class = "359d77e9-8ffc-47ea-a7cd-f4aa0928a5a6";

// Every command of the tool, in an order in which each finds what it needs
// (the later ones change the system directory), and failures of each kind.
std::vector<JsonRun> everyCommand(const std::string& package, const std::string& root) {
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
        {{"resource", "motionexperts.vke", "DisplayName", "--separator", "/"}, 0, "resource", nullptr},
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

std::string wordsOf(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += " " + word;
    return text;
}

// What the validator printed, and how it ended.
struct Validation {
    int status = -1;
    std::string out;
};

Validation validate(const std::vector<std::string>& files) {
    std::string command = std::string("python3 ") + VKS_JSON_VALIDATOR + " " + VKS_JSON_SCHEMA + " ";
    for (const std::string& file : files) command += " '" + file + "'";
    Validation validation;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return validation;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) validation.out.append(buffer, n);
    const int status = pclose(pipe);
    validation.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return validation;
}

TEST(ToolJson, EveryCommandWritesOneDocumentThatFollowsTheSchema) {
    InstalledSystem system;
    system.root().files().writeFile("/pkg/line.vkr", "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n"
                                                      "Identifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F60}\n"
                                                      "FileName = motionexperts.vke\n");
    const std::string package = system.root().files().hostPath("/pkg/line.vkr");
    std::vector<std::string> files;
    for (const JsonRun& row : everyCommand(package, system.root().root())) {
        std::vector<std::string> words = {"--json"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        const ToolRun run = system.root().run(words);
        const std::string shown = wordsOf(words) + "\n" + run.out + run.err;
        EXPECT_EQ(run.status, row.status) << shown;
        Json document;
        ASSERT_NO_THROW(document = Json::parse(run.out)) << shown;
        EXPECT_EQ(document["schema"], 1) << shown;
        EXPECT_EQ(document["command"], row.command ? Json(row.command) : Json(nullptr)) << shown;
        if (row.errorKind) {
            EXPECT_EQ(document["error"]["kind"], row.errorKind) << shown;
            // The message is the line on standard error.
            EXPECT_NE(run.err.find(document["error"]["message"].get<std::string>()), std::string::npos) << shown;
        } else {
            EXPECT_FALSE(document.contains("error")) << shown;
        }
        const std::string name = "/out/" + std::to_string(files.size()) + ".json";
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
    const std::vector<std::string> wrong = {
        R"({"schema": 1, "command": "cookie", "warnings": [], "last_cookie": "five"})",
        R"({"schema": 2, "command": "cookie", "warnings": [], "last_cookie": 5})",
        R"({"schema": 1, "command": "cookie", "warnings": [], "last_cookie": 5, "where": "x"})",
        R"({"schema": 1, "command": "check", "warnings": [], "findings": [{"code": "no-such-code",
            "severity": "error", "file": "f", "section": null, "key": null, "problem": "p", "action": "a"}]})",
    };
    for (const std::string& text : wrong) {
        root.files().writeFile("/wrong.json", text);
        const Validation validation = validate({root.files().hostPath("/wrong.json")});
        EXPECT_EQ(validation.status, 1) << text << "\n" << validation.out;
    }
}

// What check answers by the level asked: the fresh example system holds
// notes only (products a start would merge), one with a product whose
// identifier is no GUID an error besides.
struct FailOnCase {
    const char* name;
    bool withError;
    std::vector<std::string> options;
    int status;
};

class ToolCheckFailOn : public ::testing::TestWithParam<FailOnCase> {};

TEST_P(ToolCheckFailOn, ExitsWithThreeWhenAFindingReachesTheLevel) {
    ToolRoot root;
    root.layExampleSystem();
    root.layRpcModule();
    if (GetParam().withError) {
        root.files().writeFile(root.systemFile("line.vkr"), "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n"
                                                            "Identifier = not-a-guid\nFileName = motionexperts.vke\n");
    }
    std::vector<std::string> words = {"check"};
    words.insert(words.end(), GetParam().options.begin(), GetParam().options.end());
    const ToolRun run = root.run(words);
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ToolCheckFailOn,
    ::testing::Values(FailOnCase{"NotesByDefault", false, {}, 0},
                      FailOnCase{"NotesOnError", false, {"--fail-on", "error"}, 0},
                      FailOnCase{"NotesOnWarning", false, {"--fail-on", "warning"}, 0},
                      FailOnCase{"NotesStrict", false, {"--strict"}, 0},
                      FailOnCase{"NotesOnNote", false, {"--fail-on", "note"}, 3},
                      FailOnCase{"ErrorByDefault", true, {}, 3},
                      FailOnCase{"ErrorOnWarning", true, {"--fail-on", "warning"}, 3},
                      FailOnCase{"StrictWithFailOn", false, {"--strict", "--fail-on", "note"}, 2},
                      FailOnCase{"UnknownLevel", false, {"--fail-on", "fatal"}, 2}),
    [](const ::testing::TestParamInfo<FailOnCase>& info) { return info.param.name; });

// A command that answered in part before it failed still writes one
// document: what it answered, and the error.
TEST(ToolJson, AMergeThatDoesNotTakeAProductAnswersItAndTheErrorInOneDocument) {
    ToolRoot root;
    root.layExampleSystem();
    root.files().writeFile(root.systemFile("bad.vkr"), "no section at all\n");
    const ToolRun run = root.run({"--json", "merge"});
    EXPECT_EQ(run.status, 1) << run.err;
    Json document;
    ASSERT_NO_THROW(document = Json::parse(run.out)) << run.out;
    EXPECT_EQ(document["error"]["kind"], "failure");
    EXPECT_FALSE(document["products"].empty());
    EXPECT_EQ(lines(run.err).back(), "vkstool: " + std::string("error: ") + document["error"]["message"].get<std::string>());
}

}  // namespace
}  // namespace vks_test
