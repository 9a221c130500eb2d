// One example for each command, shown at the end of its help.  The board's
// disk is mounted at /mnt/board, as on an engineer's machine; an example
// without --root takes it from ZQRT_ROOT.

#include <utility>
#include <vector>

#include "help_format.h"

namespace vkstool {

namespace {

struct Example {
    std::vector<std::string> command;  // the words that name it
    const char* text;                  // the line, without the "vkstool"
};

const std::vector<Example>& examples() {
    static const std::vector<Example> s_examples = {
        {{}, "--root /mnt/board components --type dictionary"},
        {{"guid"}, "guid new --count 2"},
        {{"guid", "new"}, "--root /mnt/board guid new --count 2"},
        {{"guid", "parse"}, "guid parse 790f6a90-e0d8-11d3-aa15-005004d131ee"},
        {{"guid", "struct"}, "guid struct {790F6A90-E0D8-11D3-AA15-005004D131EE}"},
        {{"convert"}, "convert i32 -- -12"},
        {{"convert", "i32"}, "convert i32 -- -12"},
        {{"convert", "u32"}, "convert u32 4294967295"},
        {{"convert", "f64"}, "convert f64 2.5e3"},
        {{"convert", "bool"}, "convert bool yes"},
        {{"convert", "type"}, "convert type \"guid array\""},
        {{"trace"}, "--root /mnt/board trace warning"},
        {{"settings"}, "--root /mnt/board settings server"},
        {{"settings", "server"}, "--root /mnt/board settings server --file line2.ini --index 7"},
        {{"settings", "client"}, "--root /mnt/board settings client --remote"},
        {{"settings", "cache"}, "--root /mnt/board settings cache --storage line2"},
        {{"identity"}, "--root /mnt/board identity"},
        {{"cookie"}, "--root /mnt/board cookie"},
        {{"cookie", "set"}, "--root /mnt/board cookie set 42"},
        {{"url"}, "--root /mnt/board url"},
        {{"resource"}, "--root /mnt/board resource motionexperts.vke DisplayName --separator /"},
        {{"components"}, "--root /mnt/board components --type resource-expert"},
        {{"component"}, "--root /mnt/board component motiondd"},
        {{"merge"}, "--root /mnt/board --json merge"},
        {{"acknowledge"}, "--root /mnt/board acknowledge"},
        {{"binding"}, "binding object-expert 359d77e9-8ffc-47ea-a7cd-f4aa0928a5a6"},
        {{"previous"}, "--root /mnt/board previous list"},
        {{"previous", "list"}, "--root /mnt/board previous list"},
        {{"previous", "remove"}, "--root /mnt/board previous remove"},
        {{"load-dictionaries"}, "--root /mnt/board load-dictionaries"},
        {{"check"}, "--root /mnt/board check --product /media/pkg/motion.vkr"},
        {{"graph"}, "--root /mnt/board graph --format svg > system.svg"},
    };
    return s_examples;
}

CLI::App* find(CLI::App& app, const std::vector<std::string>& words) {
    CLI::App* command = &app;
    for (const std::string& word : words) {
        try {
            command = command->get_subcommand(word);
        } catch (const CLI::OptionNotFound&) {
            return nullptr;
        }
    }
    return command;
}

}  // namespace

void addHelpExamples(CLI::App& app) {
    for (const Example& example : examples()) {
        CLI::App* command = find(app, example.command);
        if (command == nullptr) continue;
        const std::string rest = command->get_footer();
        command->footer("Example:\n  vkstool " + std::string(example.text) +
                        (rest.empty() ? "" : "\n\n" + rest));
    }
}

}  // namespace vkstool
