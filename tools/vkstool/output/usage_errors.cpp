/*
 * Turns a parse error of the CLI11 application into the one line the user sees. usageMessage first
 * walks down the subcommands that were parsed, to learn which command was being read and which
 * help to point at. A word left over takes precedence and is reported as unknown or unexpected,
 * with the nearest known name when one is close. Without such a word, the parser's own sentence is
 * matched against known patterns and reworded.
 */
#include "usage_errors.h"

#include <algorithm>
#include <regex>

#include "printable_text.h"

namespace vkstool {

namespace {

// Counts the insertions, deletions and substitutions that turn a into b, keeping a single row of
// the table. After pass i, row[j] is the distance from the first i characters of a to the first j
// of b. "sever" and "server" are 1 apart.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the next column's diagonal, so it must be saved before the
            // assignment overwrites it.
            const size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The subcommand the parser was reading when it stopped, and its words
// after "vkstool".
const CLI::App* deepestCommand(const CLI::App& app, std::string& words) {
    const CLI::App* deepest = &app;
    // Without a filter, get_subcommands gives only the subcommands found on the command line, so
    // the loop ends at the last one reached.
    while (!deepest->get_subcommands().empty()) {
        deepest = deepest->get_subcommands().front();
        words += " " + deepest->get_name();
    }
    return deepest;
}

std::vector<std::string> commandNames(const CLI::App& command) {
    std::vector<std::string> names;
    // The filter that accepts everything makes CLI11 list the subcommands that were added, not
    // just those parsed.
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

// The long names of the options a word may have meant: the command's own
// and those of the commands above it, which may follow it.
std::vector<std::string> optionNames(const CLI::App* command) {
    std::vector<std::string> names;
    // The walk ends above the application itself, whose parent is null.
    for (; command != nullptr; command = command->get_parent()) {
        for (const CLI::Option* option : command->get_options()) {
            for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        }
    }
    return names;
}

std::string suggestion(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string near = nearest(word, candidates);
    return near.empty() ? "" : " (did you mean " + near + "?)";
}

std::string commaSeparated(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

// The word the parser did not take: the first that was left over.
std::string unexpectedWord(const CLI::App* command, const std::string& word) {
    if (word.rfind("-", 0) == 0) {
        // Drops an attached value, so "--rot=/disk" is looked up and reported as "--rot". Without
        // "=", find gives npos and substr keeps the whole word.
        const std::string name = word.substr(0, word.find('='));
        return "unknown option " + name + suggestion(name, optionNames(command));
    }
    // A command that has subcommands expected one of their names here; one without them was given
    // an argument too many.
    const std::vector<std::string> commands = commandNames(*command);
    if (!commands.empty()) return "unknown command " + word + suggestion(word, commands);
    return "unexpected argument " + word;
}

// The parser's own sentence for a wrong value or a missing one, reworded.
std::string reworded(const CLI::App* command, const CLI::ParseError& error) {
    const std::string text = error.what();
    std::smatch match;
    // "Could not convert: --port = abc" becomes "--port: abc is not a number". regex_match must
    // cover the whole text, so a sentence that differs anywhere falls through to the next pattern.
    if (std::regex_match(text, match, std::regex("Could not convert: (\\S+) = (.*)")))
        return match[1].str() + ": " + match[2].str() + " is not a number";
    if (std::regex_match(text, match,
                         std::regex("(\\S+): At Most (\\d+) required but received (\\d+)")))
        return match[1].str() + " takes " +
               (match[2] == "1" ? std::string("one value") : match[2].str() + " values") +
               ", not " + match[3].str();
    if (std::regex_match(text, match,
                         std::regex("(\\S+): At least (\\d+) required but received (\\d+)")))
        return match[1].str() + " needs a value";
    if (std::regex_match(text, match, std::regex("(\\S+): \\d+ required \\S+ missing")))
        return match[1].str() + " needs a value";
    if (std::regex_match(text, match,
                         std::regex("Expected exactly (\\d+) arguments? to (\\S+), got (\\d+)")))
        return match[2].str() + " needs " +
               (match[1] == "1" ? std::string("a value") : match[1].str() + " values");
    if (std::regex_match(text, match,
                         std::regex("(\\S+): Value (\\S+) not in range (\\S+) to (\\S+)")))
        return match[1].str() + ": " + match[2].str() + " is not between " + match[3].str() +
               " and " + match[4].str();
    if (std::regex_match(text, match, std::regex("(\\S+): (\\S+) not in \\{(.*)\\}")))
        return match[1].str() + ": " + match[2].str() + " is not one of " + match[3].str();
    // command is the deepest one reached, so a group lists its own subcommands and not those of
    // the whole tool.
    if (text == "A subcommand is required")
        return "name a command: " + commaSeparated(commandNames(*command));
    if (std::regex_match(text, match, std::regex("(\\S+) is required")))
        return match[1].str() + " is missing";
    // A sentence that no pattern covers is passed on as the parser wrote it.
    return text;
}

}  // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    size_t bestDistance = std::string::npos;
    for (const std::string& candidate : candidates) {
        const size_t distance = editDistance(word, candidate);
        // The strict comparison keeps the earlier candidate on a tie. With no candidates
        // bestDistance stays npos, which is never close, and the result is empty.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A third of the word may be wrong, or the word may begin the command.
    const bool close = bestDistance <= std::max<size_t>(1, word.size() / 3);
    // "set" is 5 edits from "settings", over its limit of 1, yet is accepted as its beginning.
    // Only the nearest candidate is tested this way, and words under three characters are not.
    const bool prefix = !best.empty() && word.size() >= 3 && best.rfind(word, 0) == 0;
    return close || prefix ? best : "";
}

std::string usageMessage(const CLI::App& app, const CLI::ParseError& error) {
    std::string words;
    const CLI::App* command = deepestCommand(app, words);
    // The argument true also collects the words left over inside subcommands.
    const std::vector<std::string> extra = app.remaining(true);
    std::string message;
    // A word left over is the cause, whatever the parser complained of:
    // an unknown option before a command reads as a missing command.
    if (!extra.empty()) {
        message = unexpectedWord(command, extra.front());
    } else {
        message = reworded(command, error);
    }
    return printable(message) + " (see vkstool" + words + " --help)";
}

}  // namespace vkstool
