// guid new | parse TEXT | struct TEXT.

#include <memory>
#include <string>

#include "system_paths/system_paths.h"
#include "vkstool/failure.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/wide_text.h"
#include "vkstool/tool.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

// Both guid parse and guid struct get their initialiser here. A null result is reported as out of
// memory before takeText sees it.
std::string structText(const GUID& guid) {
    WCHAR* text = vksGuidToStructString(guid);
    if (text == nullptr) throw ModuleFailure("vksGuidToStructString", E_OUTOFMEMORY);
    return takeText(text);
}

void newGuids(Tool& tool, int count) {
    // New GUIDs come from the platform's RPC module, so a system directory is required; parse and
    // struct work on the text alone and do not ask for one.
    tool.requireSystemDirectory();
    Answer answer;
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        GUID guid{};
        // Each result is checked before its GUID is formatted. As the answer is given after the
        // loop, a failure thrown partway leaves no partial list behind.
        checkGuidSource(vksCreateGuid(&guid), "vksCreateGuid");
        const std::string text = guidText(guid);
        list.push_back(text);
        answer.line(text);
    }
    answer.json = Json{{"guids", list}};
    tool.answer(answer);
}

// Both forms are made from the parsed value, not from the input, so the same GUID typed with or
// without braces, or in the other case, gives the same answer.
void showGuid(Tool& tool, const std::string& text) {
    const GUID guid = parseGuid(text, "GUID");
    const std::string canonical = guidText(guid);
    const std::string initializer = structText(guid);
    Answer answer;
    answer.json = Json{{"guid", canonical}, {"struct", initializer}};
    tool.answer(answer.fields({{"guid", canonical}, {"struct", initializer}}));
}

void showStruct(Tool& tool, const std::string& text) {
    const std::string initializer = structText(parseGuid(text, "GUID"));
    Answer answer;
    answer.json = Json{{"struct", initializer}};
    tool.answer(answer.line(initializer));
}

}  // namespace

void addGuidCommands(CLI::App& app) {
    CLI::App* guid = addGroup(app, "guid", "create GUIDs and show them in their text forms");

    // The pointed-to value 1 is the default when --count is not given. The callback shares
    // ownership, since parsing and running happen after this function returns.
    auto count = std::make_shared<int>(1);
    CLI::App* create = addCommand(
        *guid, "new",
        std::string("create new GUIDs through the platform's RPC module (") + k_RpcModulePath + ")",
        [count](Tool& tool) { newGuids(tool, *count); });
    // A count outside 1 to 1000 is refused during parsing, so newGuids does not check it and its
    // loop runs at least once.
    create->add_option("--count,-n", *count, "how many to create")->check(CLI::Range(1, 1000));

    auto parseText = std::make_shared<std::string>();
    CLI::App* parse = addCommand(*guid, "parse",
                                 "read a GUID (braces optional, either case) and show its forms",
                                 [parseText](Tool& tool) { showGuid(tool, *parseText); });
    parse->add_option("TEXT", *parseText, "the GUID text")->required();

    auto structInput = std::make_shared<std::string>();
    CLI::App* initializer =
        addCommand(*guid, "struct", "show a GUID as a C initialiser",
                   [structInput](Tool& tool) { showStruct(tool, *structInput); });
    initializer->add_option("TEXT", *structInput, "the GUID text")->required();
}

}  // namespace vkstool
