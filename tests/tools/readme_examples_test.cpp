// The examples of README.md's guide to vkstool, run in the order the README
// shows them on the root that `make demo` lays out, each answer compared with
// the README's text.
//
// An example is an indented line "$ vkstool WORDS" followed by the indented
// lines of what it answers (standard output, then standard error), up to the
// next "$" line or the end of the indented block.  WORDS are split as a shell
// splits them ('…' and "…" quote), and a "#" after white space starts a
// comment.  In the expected text:
//   - a line "..." (indented as it likes) stands for any number of lines;
//   - "<guid>" stands for one GUID in braces, which a run makes anew;
//   - a command with "> FILE" is run for its exit status only.
// Every example must exit with status 0, unless its last expected line is
// "[exit status N]", which is no output but the status it must exit with.
// The README line
// "<!-- examples: fresh root -->" (invisible once rendered) starts the
// examples below it on a freshly laid root.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tool_root.h"

namespace vks_test {
namespace {

const std::string k_FreshRootMark = "<!-- examples: fresh root -->";

struct ReadmeExample {
    int line = 0;  // of the "$ vkstool" line, for the failure's message
    std::string command;
    std::vector<std::string> expected;
    bool freshRoot = false;
    int status = 0;
};

// Takes a last line "[exit status N]" off the expected text, as the status.
void takeStatus(ReadmeExample& example) {
    static const std::regex statusLine(R"(\[exit status ([0-9]+)\])");
    std::smatch match;
    if (example.expected.empty() || !std::regex_match(example.expected.back(), match, statusLine))
        return;
    example.status = std::stoi(match[1]);
    example.expected.pop_back();
}

std::vector<std::string> splitLikeAShell(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::string::size_type at = 0; at < command.size(); ++at) {
        const char c = command[at];
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<ReadmeExample> readmeExamples() {
    std::ifstream readme(VKS_README_PATH);
    const std::string prompt = "    $ vkstool ";
    std::vector<ReadmeExample> examples;
    bool inExample = false;
    bool freshRoot = false;
    std::string line;
    for (int number = 1; std::getline(readme, line); ++number) {
        if (line.find(k_FreshRootMark) != std::string::npos) freshRoot = true;
        if (line.compare(0, prompt.size(), prompt) == 0) {
            examples.push_back({number, line.substr(prompt.size()), {}, freshRoot});
            freshRoot = false;
            inExample = true;
        } else if (inExample && line.compare(0, 4, "    ") == 0 &&
                   line.compare(0, 6, "    $ ") != 0) {
            examples.back().expected.push_back(line.substr(4));
        } else {
            inExample = false;
        }
    }
    for (ReadmeExample& example : examples) takeStatus(example);
    return examples;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string literalPattern(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

bool lineMatches(const std::string& expected, const std::string& actual) {
    static const std::string guid = "<guid>";
    if (expected.find(guid) == std::string::npos) return expected == actual;
    std::string pattern;
    std::string::size_type from = 0;
    for (auto at = expected.find(guid); at != std::string::npos; at = expected.find(guid, from)) {
        pattern += literalPattern(expected.substr(from, at - from));
        pattern += R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})";
        from = at + guid.size();
    }
    return std::regex_match(actual, std::regex(pattern + literalPattern(expected.substr(from))));
}

// Whether the actual lines from `a` on match the expected ones from `e` on;
// a "..." line takes as few lines as the rest needs.
bool linesMatch(const std::vector<std::string>& expected, std::size_t e,
                const std::vector<std::string>& actual, std::size_t a) {
    if (e == expected.size()) return a == actual.size();
    if (trimmed(expected[e]) == "...") {
        for (std::size_t skip = a; skip <= actual.size(); ++skip)
            if (linesMatch(expected, e + 1, actual, skip)) return true;
        return false;
    }
    return a < actual.size() && lineMatches(expected[e], actual[a]) &&
           linesMatch(expected, e + 1, actual, a + 1);
}

TEST(ReadmeExamples, EachAnswersAsTheReadmeShows) {
    const std::vector<ReadmeExample> examples = readmeExamples();
    ASSERT_GE(examples.size(), 20u) << "README.md's examples were not found at " << VKS_README_PATH;

    auto root = std::make_unique<ToolRoot>();
    root->layExampleSystem();
    root->layRpcModule();
    for (const ReadmeExample& example : examples) {
        if (example.freshRoot) {
            root = std::make_unique<ToolRoot>();
            root->layExampleSystem();
            root->layRpcModule();
        }
        std::vector<std::string> words = splitLikeAShell(example.command);
        const auto redirect = std::find(words.begin(), words.end(), ">");
        const bool outputCompared = redirect == words.end();
        words.erase(redirect, words.end());

        const ToolRun run = root->run(words);
        std::vector<std::string> answer = lines(run.out);
        for (const std::string& line : lines(run.err)) answer.push_back(line);

        std::ostringstream shown;
        for (const std::string& line : answer) shown << "    " << line << '\n';
        EXPECT_EQ(run.status, example.status)
            << "README.md:" << example.line << ": $ vkstool " << example.command << '\n'
            << shown.str();
        if (outputCompared) {
            EXPECT_TRUE(linesMatch(example.expected, 0, answer, 0))
                << "README.md:" << example.line << ": $ vkstool " << example.command
                << "\nanswered:\n"
                << shown.str();
        }
    }
}

}  // namespace
}  // namespace vks_test
