// trace [LEVEL [CATEGORIES]]: the trace-control file "vkstrace.txt" of the
// system directory.  The module reads it once per load, so the new level
// holds from the next command (or the next start of the store) on.

#include <memory>
#include <string>

#include <fmt/format.h>

#include "foundation/trace_file.h"
#include "vkstool/failure.h"
#include "vkstool/module/file_replace.h"
#include "vkstool/module/module_trace.h"
#include "vkstool/tool.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

const char* k_LevelNames[] = {"off", "error", "warning", "detail"};

uint32_t parseLevel(const std::string& text) {
    for (uint32_t level = 0; level < 4; ++level) {
        if (text == k_LevelNames[level] || text == std::to_string(level)) return level;
    }
    throw UsageError("not a trace level: \"" + text + "\" (0 off, 1 error, 2 warning, 3 detail)");
}

uint32_t parseCategories(const std::string& text) {
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size() || value > 0xFF || text[0] == '-') {
        throw UsageError(
            "not a set of trace categories: \"" + text +
            "\" (a number from 0 to 255, or 0x00 to 0xFF; bit n switches on category n)");
    }
    return static_cast<uint32_t>(value);
}

void reportWord(Tool& tool, uint32_t word, const std::string& file) {
    const uint32_t level = word & 3;
    const uint32_t categories = (word >> 4) & 0xFF;
    Answer answer;
    answer.json = Json{{"file", file},
                       {"level", level},
                       {"level_name", k_LevelNames[level]},
                       {"categories", categories},
                       {"word", fmt::format("0x{:08X}", word)}};
    answer.fields({{"file", file},
                   {"level", fmt::format("{} ({})", level, k_LevelNames[level])},
                   {"categories", fmt::format("0x{:02X}", categories)},
                   {"trace word", fmt::format("0x{:08X}", word)}});
    tool.answer(answer);
}

void runTrace(Tool& tool, const std::string& levelText, const std::string& categoriesText) {
    tool.requireSystemDirectory();
    const std::string file = std::string(k_SystemDirectory) + k_TraceFileName;
    if (levelText.empty()) {
        // The file as the module reads it when no tool answers for it.
        reportWord(tool, userTraceWord(), file);
        return;
    }
    const uint32_t level = parseLevel(levelText);
    const uint32_t categories = categoriesText.empty() ? 0 : parseCategories(categoriesText);
    replaceFile(tool, file, fmt::format("{} {}\n", level, categories));
    reportWord(tool, level | (categories << 4), file);
}

}  // namespace

void addTraceCommand(CLI::App& app) {
    auto level = std::make_shared<std::string>();
    auto categories = std::make_shared<std::string>();
    CLI::App* trace = addCommand(
        app, "trace",
        "show or set what the module traces: writes \"vkstrace.txt\" in the system directory,\n"
        "read by the module once per load (the next command, or the next start of the store)",
        [level, categories](Tool& tool) { runTrace(tool, *level, *categories); });
    trace->add_option("LEVEL", *level,
                      "0 off, 1 error, 2 warning, 3 detail (or the name); none shows the current");
    trace->add_option("CATEGORIES", *categories,
                      "detail categories, 0 to 255 (bit n is category n); default 0");
}

}  // namespace vkstool
