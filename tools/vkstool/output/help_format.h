// The tool's help, fitted to a terminal of 80 columns: descriptions are
// re-flowed to the width whatever line breaks their source has, and the
// list of commands shows each command's first sentence.  Lines that begin
// with a space (examples) are kept as written.
#ifndef VKSTOOL_HELP_FORMAT_H
#define VKSTOOL_HELP_FORMAT_H

#include <cstddef>
#include <string>

#include <CLI/CLI.hpp>

namespace vkstool {

inline constexpr size_t k_HelpWidth = 80;

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter();

    std::string make_option(const CLI::Option* option, bool isPositional) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
};

// The text re-flowed to `width` columns, each line after the first indented
// by `indent` spaces (the first line's indent is the caller's).
std::string reflow(const std::string& text, size_t width, size_t indent = 0);

// Sets an example for each command (in its help's footer).
void addHelpExamples(CLI::App& app);

}  // namespace vkstool

#endif  // VKSTOOL_HELP_FORMAT_H
