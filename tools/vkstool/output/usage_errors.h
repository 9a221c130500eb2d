// A command line the parser refused, told in the tool's words: which word
// was wrong, the nearest command or option when one is close, and the help
// of the command that was being read ("see vkstool settings server --help").
#ifndef VKSTOOL_USAGE_ERRORS_H
#define VKSTOOL_USAGE_ERRORS_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vkstool {

// The one line to print for a parse error of `app`.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error);

// The candidate nearest to `word` by edit distance, or the empty text when
// none is close enough to be what was meant.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace vkstool

#endif  // VKSTOOL_USAGE_ERRORS_H
