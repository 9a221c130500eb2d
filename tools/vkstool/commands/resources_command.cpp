// resource FILE NAME [--separator S]: a string resource of the components
// registered for a component file, as the module finds it in "vks.vkr" (or in
// Last/vks.vkr for a file under /Last/).  Reads only; the registration file
// is what the last merge wrote.

#include <memory>
#include <string>

#include <fmt/format.h>

#include "vkstool/failure.h"
#include "vkstool/module/wide_text.h"
#include "vkstool/tool.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

struct ResourceOptions {
    std::string file;
    std::string name;
    std::string separator;
    bool joined = false;
    int limit = 1024;
};

// The text of the resource, at most limit - 1 bytes of it.
std::string askResource(const ResourceOptions& options, int limit) {
    const std::u16string file = widen(options.file);
    const std::u16string name = widen(options.name);
    char* text = nullptr;
    const HRESULT result =
        vksGetStringResource(options.joined ? options.separator.c_str() : nullptr, file.c_str(),
                             name.c_str(), &text, limit);
    // The reader answers E_FAIL for both: no component of that file, or none
    // of them holds the resource.
    if (result == E_FAIL) {
        throw ToolFailure("no component registered for the file " + options.file +
                          " holds a resource " + options.name +
                          " (see vkstool components and vkstool component NAME)");
    }
    check(result, "vksGetStringResource");
    ModuleBlock<char> owned(text);
    return owned ? owned.get() : "";
}

// The longest text the tool asks for to learn whether one was cut.
const int k_LongestResource = 1 << 24;

void stringResource(Tool& tool, const ResourceOptions& options) {
    tool.requireSystemDirectory();
    const std::string value = askResource(options, options.limit);
    // A text that fills the limit may have been cut: asked again without
    // the limit, it tells.
    size_t fullLength = value.size();
    if (value.size() + 1 >= static_cast<size_t>(options.limit))
        fullLength = askResource(options, k_LongestResource).size();
    const bool cut = fullLength > value.size();
    Answer answer;
    answer.json =
        Json{{"file", options.file}, {"name", options.name}, {"text", value}, {"cut", cut}};
    answer.line(value);
    if (cut) {
        answer.json["full_length"] = fullLength;
        answer.note(fmt::format("the text was cut at --limit {} ({} of its {} bytes shown)",
                                options.limit, value.size(), fullLength));
    }
    tool.answer(answer);
}

}  // namespace

void addResourceCommand(CLI::App& app) {
    auto options = std::make_shared<ResourceOptions>();
    CLI::App* resource = addCommand(
        app, "resource",
        "a string resource of the component registered for a file, from vks.vkr.  Without\n"
        "--separator only the first such component is asked; with it, every component of\n"
        "the file that holds the resource, joined by the separator",
        [options](Tool& tool) { stringResource(tool, *options); });
    resource->add_option("FILE", options->file, "the component's file, by path or by name")
        ->required();
    resource->add_option("NAME", options->name, "the resource's name, such as DisplayName")
        ->required();
    resource
        ->add_option("--separator", options->separator,
                     "join the texts of all components of the file")
        ->type_name("S")
        ->each([options](const std::string&) { options->joined = true; });
    resource
        ->add_option("--limit", options->limit, "the longest text, in bytes, terminator included")
        ->check(CLI::Range(2, 1 << 20));
}

}  // namespace vkstool
