// The tool over many controllers: diff of two roots, check and components
// over several roots (each in a child of its own, one summary line each,
// the worst exit status), the filters of components, the shells'
// completion and the man page.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// An example system whose product files a test may edit.
class ExampleRoot {
public:
    // Each instance gets its own copy of the example system, so editing one root leaves the other
    // as it was. The system is laid but not merged.
    ExampleRoot() { m_root.layExampleSystem(); }
    // The ToolRoot has a root() of its own that gives the host's path, hence the
    // left.root().root() in the tests.
    const ToolRoot& root() const { return m_root; }
    // Turns a file name in the system directory into the host's path, which the std::filesystem
    // calls need; files() itself works with paths inside the root.
    fs::path host(const std::string& name) const {
        return m_root.files().hostPath(m_root.systemFile(name));
    }
    // Changes the first occurrence of from, so the text given must be long enough to single out
    // the right place. If it is not found, the ASSERT fails the test but returns from this helper
    // alone: the caller carries on with an unedited file.
    void replace(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = m_root.files().readFile(m_root.systemFile(name));
        const std::string::size_type at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        // Read before the file is written, because writing sets a new time.
        const fs::file_time_type time = fs::last_write_time(host(name));
        m_root.files().writeFile(m_root.systemFile(name), text.replace(at, from.size(), to));
        // Left alone, the edited file would carry the present time. It is instead stamped ten
        // seconds before its former time, so an edit never makes a file look newer than it was.
        fs::last_write_time(host(name), time - std::chrono::seconds(10));
    }

private:
    ToolRoot m_root;
};

// What diff found, as "what name" texts.
std::set<std::string> differencesOf(const Json& diff) {
    // A set, so the tests do not depend on the order in which diff lists its findings.
    std::set<std::string> found;
    for (const Json& difference : diff["differences"])
        found.insert(difference["what"].get<std::string>() + " " +
                     difference["name"].get<std::string>());
    return found;
}

TEST(ToolDiff, TwoLikeRootsAgree) {
    // Two separate directories with the same contents: that the roots' own paths differ must not
    // count as a difference.
    const ExampleRoot left, right;
    const ToolRun run = runTool({"--json", "diff", left.root().root(), right.root().root()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json diff = Json::parse(run.out);
    EXPECT_EQ(diff["schema"], 1);
    EXPECT_EQ(diff["same"], true);
    EXPECT_EQ(diff["differences"], Json::array());
    EXPECT_EQ(runTool({"diff", left.root().root(), right.root().root()}).out,
              "the two roots agree\n");
}

TEST(ToolDiff, NamesEachWayTwoRootsDiffer) {
    const ExampleRoot left, right;
    // A product missing, an identifier, a kind, a file and a schema version
    // changed, a dictionary built differently, a setting changed.
    fs::remove(right.host("safety.vkr"));
    // The line after the identifier is part of the searched text, so the match is the entry where
    // FileName follows directly. The identifier changes in its last digit, from 6 to 7.
    right.replace("io.vkr", "{9F82C232-AA39-43D0-959A-3BE708D38FC6}\nFileName",
                  "{9F82C232-AA39-43D0-959A-3BE708D38FC7}\nFileName");
    right.replace("motion.vkr", "SchemaVersion = 4", "SchemaVersion = 5");
    // The BINDING line is included to pick out one of the FileName entries.
    right.replace("motion.vkr", "FileName = motionexperts\nBINDING",
                  "FileName = axisexperts\nBINDING");
    right.root().files().writeFile(right.root().systemFile("iodd.out"), "another build");
    right.replace("zul.ini", "MaxBackupFrequency = 3600", "MaxBackupFrequency = 7200");

    const ToolRun run = runTool({"--json", "diff", left.root().root(), right.root().root()});
    // Finding differences is not a failure: the status is 0 as for like roots, and a script has to
    // look at "same".
    ASSERT_EQ(run.status, 0) << run.err;
    const Json diff = Json::parse(run.out);
    EXPECT_EQ(diff["same"], false);
    // Six edits give seven findings, because removing safety.vkr takes away both the product and
    // its component safetydd. The whole set is compared, so an unexpected extra finding fails as
    // well.
    EXPECT_EQ(
        differencesOf(diff),
        (std::set<std::string>{"product /c/zq-rt/system/safety.vkr", "component safetydd",
                               "identifier IoModuleExpert", "schema motiondd", "file AxisExpert",
                               "digest iodd", "setting zul.ini [STORAGE] MaxBackupFrequency"}));
    for (const Json& difference : diff["differences"]) {
        if (difference["what"] == "product") {
            EXPECT_EQ(difference["left"], "merged");
            // A side that lacks the item is reported as null, so the key is still there to be
            // read.
            EXPECT_TRUE(difference["right"].is_null());
        } else if (difference["what"] == "schema") {
            EXPECT_EQ(difference["right"], 5);
        }
    }
    // Nothing of either root was written: no registration file appeared.
    EXPECT_FALSE(fs::exists(left.host("vks.vkr")));
    EXPECT_FALSE(fs::exists(right.host("vks.vkr")));

    const ToolRun table =
        runTool({"--no-headers", "diff", left.root().root(), right.root().root()});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("setting     zul.ini [STORAGE] MaxBackupFrequency  3600"),
              std::string::npos)
        << table.out;
    // Without the header line, one row for each of the seven differences.
    EXPECT_EQ(lines(table.out).size(), 7u) << table.out;
}

TEST(ToolDiff, ARootWithoutASystemDirectoryIsAUsageError) {
    const ExampleRoot left;
    const TempRoot other;
    const std::string bare = other.hostRoot() + "/bare";
    // The directory exists, so this is not the case of a missing root: what it lacks is the system
    // directory inside.
    fs::create_directory(bare);
    const ToolRun run = runTool({"diff", left.root().root(), bare});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("vkstool: error: the root " + bare + " could not be looked at"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

// A root of the example system, merged and with its RPC module, that check
// passes; and one whose RPC module is missing, which check does not.
class ToolFleet : public ::testing::Test {
protected:
    // The order matters: the RPC module must be in place before the good root is checked, and the
    // merge comes before the acknowledgement and the check. The bad root is merged too but never
    // gets the module. A failed ASSERT in here keeps the test's body from running.
    void SetUp() override {
        m_good.root().layRpcModule();
        ASSERT_EQ(m_good.root().run({"merge"}).status, 0);
        ASSERT_EQ(m_good.root().run({"acknowledge"}).status, 0);
        ASSERT_EQ(m_bad.root().run({"merge"}).status, 0);
        // Taken from a run over the bad root alone, so that the fleet's status can be compared
        // with it and no number is fixed here.
        m_badStatus = m_bad.root().run({"check"}).status;
        // If the bad root passed, "the worst status" would be 0 and the fleet test would prove
        // nothing.
        ASSERT_NE(m_badStatus, 0);
        ASSERT_EQ(m_good.root().run({"check"}).status, 0);
    }
    // gtest builds a new fixture object for each test, so the roots are laid and merged afresh
    // every time.
    ExampleRoot m_good, m_bad;
    int m_badStatus = 0;
};

TEST_F(ToolFleet, CheckOverRepeatedRootsGivesALineEachAndTheWorstStatus) {
    const std::string good = m_good.root().root();
    const std::string bad = m_bad.root().root();
    // The failing root stands in the middle, so a status taken from the first or the last root
    // would be wrong. The good root is named twice and must get two lines, not one.
    const ToolRun run =
        runTool({"--root", good, "--root", bad, "--root", good, "--no-headers", "check"});
    EXPECT_EQ(run.status, m_badStatus) << run.err;
    const std::vector<std::string> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3u) << run.out;
    // rfind with position 0 tests for a prefix: the row has to begin with the root's path,
    // followed by its verdict.
    EXPECT_EQ(rows[0].rfind(good + "  ok ", 0), 0u) << rows[0];
    EXPECT_NE(rows[1].find("1 error"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[1].rfind(bad + " ", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind(good + "  ok ", 0), 0u) << rows[2];

    // A root that is not there is a usage error of its own, the worst.
    const ToolRun missing =
        runTool({"--root", good, "--root", good + "/none", "--root", bad, "--json", "check"});
    // 2 is above the bad root's own status, and the bad root, which comes after the missing one,
    // still has its answer in the list.
    EXPECT_EQ(missing.status, 2);
    const Json fleet = Json::parse(missing.out);
    EXPECT_EQ(fleet["schema"], 1);
    EXPECT_EQ(fleet["status"], 2);
    ASSERT_EQ(fleet["roots"].size(), 3u);
    EXPECT_EQ(fleet["roots"][0]["status"], 0);
    EXPECT_EQ(fleet["roots"][1]["status"], 2);
    // The failure of one root is kept as that root's answer, so the document stays valid JSON with
    // three entries.
    EXPECT_EQ(fleet["roots"][1]["answer"]["error"]["kind"], "usage");
    EXPECT_EQ(fleet["roots"][2]["status"], m_badStatus);
    EXPECT_EQ(fleet["roots"][2]["answer"]["findings"][0]["code"], "rpc-module-missing");
    // A line that a child writes to standard error is marked with the root it is about.
    EXPECT_NE(missing.err.find(good + "/none: vkstool: no such root directory"), std::string::npos)
        << missing.err;
}

TEST_F(ToolFleet, ComponentsOverRootsReadFromAFile) {
    const TempRoot list;
    const std::string file = list.hostRoot() + "/boards.txt";
    // A "#" line and an empty line between the paths must be skipped: four lines in the file, two
    // roots in the answer. The file is written through its path inside the temporary root but
    // handed to the tool by its host path.
    list.writeFile("/boards.txt",
                   "# line 1\n" + m_good.root().root() + "\n\n" + m_bad.root().root() + "\n");
    const ToolRun run =
        runTool({"--roots-from", file, "--json", "components", "--type", "object-expert"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json fleet = Json::parse(run.out);
    ASSERT_EQ(fleet["roots"].size(), 2u);
    for (const Json& root : fleet["roots"]) {
        // The filter applies in each root; the two object experts of the example system are
        // AxisExpert and IoModuleExpert.
        EXPECT_EQ(root["summary"], "2 components");
        EXPECT_EQ(root["answer"]["components"].size(), 2u);
    }
    // The answers keep the order of the lines in the file.
    EXPECT_EQ(fleet["roots"][1]["root"], m_bad.root().root());

    // Not every command takes several roots: url with two of them is refused as a usage error
    // before it prints anything.
    const ToolRun other =
        runTool({"--root", m_good.root().root(), "--root", m_bad.root().root(), "url"});
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.out, "");
}

struct FilterCase {
    const char* name;
    // Appended to "components", so options and patterns can be mixed freely.
    std::vector<std::string> arguments;
    // All lines of standard output, in order.
    std::vector<std::string> rows;
};

// gtest finds this by its name and the parameter's type when it has to print a case. Without it
// the struct would be shown as raw bytes.
void PrintTo(const FilterCase& filter, std::ostream* out) { *out << filter.name; }

class ToolComponentFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ToolComponentFilters, ListsWhatIsAskedFor) {
    const ExampleRoot system;
    std::vector<std::string> arguments = {"--no-headers", "components"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolRun run = system.root().run(arguments);
    // A filter that matches nothing also ends with status 0; the notice "no component matches"
    // then stands on standard output as the one row.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out), GetParam().rows);
}

// Several patterns add up, while --type and --product narrow the result: "io*" and "ax?s*"
// together match four names' worth of kinds, but object-expert leaves two. Rows follow the
// system's order and not that of the patterns, so AxisExpert precedes IoModuleExpert although
// "io*" is given first. Patterns ignore case, a product may be given by file name or by full path,
// and the columns come in the order named after -o.
const FilterCase k_FilterCases[] = {
    {"Kind", {"--type", "dictionary", "-o", "name"}, {"motiondd", "iodd", "vksdd", "safetydd"}},
    {"ProductByName",
     {"--product", "motion.vkr", "-o", "name"},
     {"motiondd", "AxisExpert", "DriveResourceExpert"}},
    {"ProductByPathAndKind",
     {"--product", "/c/zq-rt/system/io.vkr", "--type", "resource-expert", "-o", "name"},
     {"IoChannelResourceExpert"}},
    {"GlobInAnyCase",
     {"-o", "name", "*EXPERT"},
     {"AxisExpert", "IoModuleExpert", "DriveResourceExpert", "IoChannelResourceExpert"}},
    {"GlobsAndKind",
     {"--type", "object-expert", "-o", "name", "io*", "ax?s*"},
     {"AxisExpert", "IoModuleExpert"}},
    {"ColumnsInTheirOrder",
     {"--product", "safety.vkr", "-o", "product,schema,name"},
     {"/c/zq-rt/system/safety.vkr  1       safetydd"}},
    {"NothingMatches", {"nothing*"}, {"no component matches"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolComponentFilters, ::testing::ValuesIn(k_FilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             return info.param.name;
                         });

TEST(ToolComponentFilters, AColumnThatIsNotOneIsAUsageError) {
    const ExampleRoot system;
    const ToolRun run = system.root().run({"components", "-o", "name,colour"});
    // One valid column does not rescue the list: "colour" makes the whole command fail with
    // nothing printed.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

// Every command path of the tool, found in its help ("Subcommands:" lists),
// with the commands below each.
void walkCommands(const std::vector<std::string>& path,
                  std::vector<std::pair<std::string, std::vector<std::string>>>& found) {
    // Called with an empty path for the tool itself, then calls itself for each command found. A
    // failed ASSERT leaves just the current level; the levels above go on with what has been found
    // so far.
    std::vector<std::string> arguments = path;
    arguments.push_back("--help");
    const ToolRun help = runTool(arguments);
    ASSERT_EQ(help.status, 0) << help.err;
    std::vector<std::string> below;
    bool listing = false;
    for (const std::string& line : lines(help.out)) {
        // From this heading on, a line with exactly two leading spaces names a command; deeper
        // lines are continued descriptions and are passed over. A line without indentation, an
        // empty one included, ends the list.
        if (line == "Subcommands:") {
            listing = true;
        } else if (listing && line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
            // In "  guid   text" the next space is at 6, so 4 characters are taken. If there is no
            // space, npos - 2 is still huge and substr runs to the end of the line.
            below.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (listing && line.rfind(" ", 0) != 0) {
            listing = false;
        }
    }
    std::string joined;
    for (const std::string& word : path) joined += (joined.empty() ? "" : " ") + word;
    // Added before going deeper, so a group stands ahead of its commands and the tool itself, with
    // an empty path, comes first.
    found.emplace_back(joined, below);
    for (const std::string& name : below) {
        std::vector<std::string> deeper = path;
        deeper.push_back(name);
        walkCommands(deeper, found);
    }
}

TEST(ToolCompletion, BashCompletesEveryCommandOfEveryGroup) {
    std::vector<std::pair<std::string, std::vector<std::string>>> commands;
    walkCommands({}, commands);
    // Guards the loops below: if the help's layout changed and the walk found nothing beyond the
    // top level, they would pass with hardly anything checked.
    ASSERT_GT(commands.size(), 20u);
    const TempRoot scripts;
    const ToolRun bash = runTool({"completion", "bash"});
    ASSERT_EQ(bash.status, 0) << bash.err;
    scripts.writeFile("/vkstool.bash", bash.out);
    for (const auto& [path, below] : commands) {
        // A command with nothing below it has no names to offer.
        if (below.empty()) continue;
        // The words typed so far, an option and its value among them, and
        // an empty word to complete.
        const std::string typed = "vkstool --root /tmp " + path + " ''";
        // Plays the part of the interactive shell: it sets the variables bash would set and calls
        // the completion function directly. For the path "guid" the words are vkstool, --root,
        // /tmp, guid and '', five in all, so COMP_CWORD is 4, the empty last word. The offers are
        // printed one to a line.
        const ToolRun completed = runHostProgram(
            {"bash", "-c",
             "source '" + scripts.hostRoot() + "/vkstool.bash'; COMP_WORDS=(" + typed +
                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                 "_vkstool; printf '%s\\n' \"${COMPREPLY[@]}\""});
        ASSERT_EQ(completed.status, 0) << completed.err;
        const std::vector<std::string> offered = lines(completed.out);
        for (const std::string& name : below)
            EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end())
                << "'" << path << "' " << name;
        // Global options must be offered next to the names of the commands.
        EXPECT_NE(std::find(offered.begin(), offered.end(), "--json"), offered.end()) << path;
    }
    // zsh's script is made from the same table: each group's commands.
    const ToolRun zsh = runTool({"completion", "zsh"});
    ASSERT_EQ(zsh.status, 0) << zsh.err;
    // zsh recognises a completion script by this tag on its first line, so it has to be at the
    // very start.
    EXPECT_EQ(zsh.out.rfind("#compdef vkstool\n", 0), 0u);
    for (const auto& [path, below] : commands) {
        std::string words;
        for (const std::string& name : below) words += (words.empty() ? "" : " ") + name;
        // Looks for the exact branch of the script, such as "guid") echo "new parse struct" ;;
        // with the names in the order of the help. Commands without subcommands need a branch too,
        // with an empty list.
        EXPECT_NE(zsh.out.find("\"" + path + "\") echo \"" + words + "\" ;;"), std::string::npos)
            << path;
    }
}

#ifdef VKS_TOOL_MAN_PAGE
TEST(ToolManPage, HasItsSectionsEveryCommandOnceAndFitsEightyColumns) {
    // The options after -P go to groff's terminal driver and turn off escape sequences and
    // overstriking for bold and underlined text. Such bytes would spoil both the width count and
    // the comparison of headings.
    const ToolRun page =
        runHostProgram({"groff", "-man", "-Tascii", "-rLL=80n", "-P-cbou", VKS_TOOL_MAN_PAGE});
    ASSERT_EQ(page.status, 0) << page.err;
    std::vector<std::string> sections;
    std::map<std::string, int> headings;
    std::string section;
    for (const std::string& line : lines(page.out)) {
        EXPECT_LE(line.size(), 80u) << line;
        // A section heading starts in the first column with a capital and equals its own
        // upper-case form. The lambda is called on the spot to build that form.
        if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z' && line == [&line] {
                std::string upper = line;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return upper;
            }()) {
            section = line;
            sections.push_back(line);
        } else if (section == "COMMANDS" && line.rfind("   vkstool ", 0) == 0) {
            // "   vkstool " is 11 characters long, so "   vkstool guid new" counts for "guid new",
            // the same spelling that walkCommands produces.
            ++headings[line.substr(11)];
        }
    }
    for (const char* expected :
         {"NAME", "SYNOPSIS", "COMMANDS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"})
        EXPECT_NE(std::find(sections.begin(), sections.end(), expected), sections.end())
            << expected;
    std::vector<std::pair<std::string, std::vector<std::string>>> commands;
    walkCommands({}, commands);
    for (const auto& entry : commands) {
        // The empty path is the tool itself, which has no heading under COMMANDS.
        if (entry.first.empty()) continue;
        // For a missing heading, operator[] adds an entry of 0, so the failure shows 0 instead of
        // 1; a command described twice shows 2.
        EXPECT_EQ(headings[entry.first], 1) << entry.first;
    }
    // Every command has been looked up by now, so equal sizes mean that the page describes no
    // command the tool lacks. The 1 taken off is the tool itself.
    EXPECT_EQ(headings.size(), commands.size() - 1);
}
#endif

}  // namespace
}  // namespace vks_test
