#include "help_format.h"

#include <sstream>
#include <vector>

#include "printable_text.h"

namespace vkstool {

namespace {

const size_t k_NameColumn = 26;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// The words of a paragraph as lines of at most `width` columns (a longer
// word has a line to itself).
void wrapParagraph(const std::string& paragraph, size_t width, std::vector<std::string>& lines) {
    std::istringstream words(paragraph);
    std::string word;
    std::string line;
    while (words >> word) {
        if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
}

// The first sentence of a description: up to the first full stop that ends
// a word, or the whole text.
std::string firstSentence(const std::string& text) {
    std::string flat;
    for (const char c : text) flat += c == '\n' ? ' ' : c;
    const size_t stop = flat.find(". ");
    return stop == std::string::npos ? flat : flat.substr(0, stop);
}

std::string twoColumns(const std::string& name, const std::string& description) {
    std::string out = "  " + name;
    if (description.empty()) return out + "\n";
    if (out.size() + 1 > k_NameColumn) {
        out += "\n" + std::string(k_NameColumn, ' ');
    } else {
        out += std::string(k_NameColumn - out.size(), ' ');
    }
    return out + reflow(description, k_HelpWidth - k_NameColumn, k_NameColumn) + "\n";
}

}  // namespace

std::string reflow(const std::string& text, size_t width, size_t indent) {
    std::vector<std::string> lines;
    std::string paragraph;
    auto flush = [&]() {
        wrapParagraph(paragraph, width, lines);
        paragraph.clear();
    };
    for (const std::string& line : splitLines(text)) {
        if (line.empty() || line.front() == ' ') {
            flush();
            lines.push_back(line);
            continue;
        }
        paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    flush();
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\n" + (lines[i].empty() ? std::string() : std::string(indent, ' '));
        out += lines[i];
    }
    return out;
}

HelpFormatter::HelpFormatter() { column_width(k_NameColumn); }

std::string HelpFormatter::make_option(const CLI::Option* option, bool isPositional) const {
    return twoColumns(make_option_name(option, isPositional) + make_option_opts(option),
                      make_option_desc(option));
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
    return twoColumns(command->get_display_name(true), firstSentence(command->get_description()));
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string text = CLI::Formatter::make_description(app);
    return text.empty() ? text : reflow(text, k_HelpWidth) + "\n\n";
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    const std::string footer = app->get_footer();
    return footer.empty() ? footer : reflow(footer, k_HelpWidth) + "\n";
}

}  // namespace vkstool
