// load-dictionaries: loads every registered data dictionary as a module and
// unloads it again, as the store does when it starts (vksLoadDataDictionaries).
// The module reports a dictionary that does not load only as a trace line at
// the error level, whatever the trace file says the tool also loads each one
// itself to learn the reason; any dictionary that does not load makes the
// command fail.

#include <fmt/format.h>

#include "registrar_commands.h"
#include "vkstool/failure.h"
#include "vkstool/module/dictionary_probe.h"
#include "vkstool/module/module_stdout.h"
#include "vkstool/module/module_trace.h"
#include "vkstool/module/registrar_session.h"
#include "vksutils/vksutils.h"

namespace vkstool {

void loadDictionaries(Tool& tool) {
    tool.requireSystemDirectory();
    Registrar registrar;
    const std::vector<Component> dictionaries = registrar.components(vksDataDictionary);
    HRESULT result = S_OK;
    const std::string trace =
        catchModuleOutput([&result]() { result = vksLoadDataDictionaries(); });
    check(result, "vksLoadDataDictionaries");

    std::vector<Row> rows;
    Json list = Json::array();
    std::vector<std::string> failures;
    for (const Component& dictionary : dictionaries) {
        std::string reason = whyModuleDoesNotLoad(tool.hostPath(dictionary.file));
        const bool traced = trace.find("failed to load dictionary \"" + dictionary.file + "\"") !=
                            std::string::npos;
        if (reason.empty() && traced) reason = "the module could not load it";
        rows.push_back(
            {dictionary.name, dictionary.file, reason.empty() ? "loaded" : "failed: " + reason});
        list.push_back(Json{{"name", dictionary.name},
                            {"file", dictionary.file},
                            {"loaded", reason.empty()},
                            {"reason", reason.empty() ? Json(nullptr) : Json(reason)}});
        // The tool's own line with the reason stands for the module's.
        if (!reason.empty())
            forgetLinesAbout("failed to load dictionary \"" + dictionary.file + "\"");
        if (!reason.empty())
            failures.push_back(fmt::format("the dictionary {} ({}) did not load: {}",
                                           dictionary.name, dictionary.file, reason));
    }
    // One line for each dictionary that did not load; the last one ends
    // the command.
    Answer answer;
    answer.json = Json{{"dictionaries", list}};
    answer.table({"NAME", "FILE", "STATUS"}, rows, "no dictionaries are registered");
    for (size_t i = 0; i + 1 < failures.size(); ++i) answer.note(failures[i]);
    tool.answer(answer);
    if (!failures.empty()) throw ToolFailure(failures.back());
}

}  // namespace vkstool
