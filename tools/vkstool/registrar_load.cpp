// load-dictionaries: loads every registered data dictionary as a module and
// unloads it again, as the store does when it starts (vksLoadDataDictionaries).
// The module reports a dictionary that does not load only as a trace line at
// the error level, so the tool reads those lines; with the trace off it can
// tell only whether each file is there.

#include <sys/stat.h>

#include "failure.h"
#include "module_stdout.h"
#include "registrar_commands.h"
#include "registrar_session.h"
#include "vksutils/vksutils.h"

namespace vkstool {

void loadDictionaries(Tool& tool) {
    tool.requireSystemDirectory();
    Registrar registrar;
    const std::vector<Component> dictionaries = registrar.components(vksDataDictionary);
    const bool errorsTraced = (vksGetTraceFlags() & 3) >= 1;
    HRESULT result = S_OK;
    const std::string trace = catchModuleOutput([&result]() { result = vksLoadDataDictionaries(); });
    check(result, "vksLoadDataDictionaries");

    std::vector<Row> rows;
    Json list = Json::array();
    for (const Component& dictionary : dictionaries) {
        struct stat info;
        const bool present = stat(tool.hostPath(dictionary.file).c_str(), &info) == 0;
        const bool failed = trace.find("failed to load dictionary \"" + dictionary.file + "\"") != std::string::npos;
        std::string status;
        if (failed || !present) {
            status = present ? "failed" : "failed (no such file)";
        } else {
            status = errorsTraced ? "loaded" : "present (errors not traced)";
        }
        rows.push_back({dictionary.name, dictionary.file, status});
        list.push_back(Json{{"name", dictionary.name},
                            {"file", dictionary.file},
                            {"present", present},
                            {"loaded", errorsTraced ? Json(present && !failed) : Json(nullptr)}});
    }
    if (tool.out().json()) {
        tool.out().document(Json{{"dictionaries", list}});
        return;
    }
    tool.out().table({"NAME", "FILE", "STATUS"}, rows, "no dictionaries are registered");
    if (!errorsTraced)
        tool.out().line("the module traces no errors; `vkstool trace error` lets the next run tell failures");
}

}  // namespace vkstool
