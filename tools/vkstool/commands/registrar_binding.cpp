// binding KIND CLASS-GUID: the experts that serve a binding class, as the
// next start would index them from the experts' "BINDING_CLASSES", from the
// registration document merged in memory.  Nothing is written.

#include "registrar_commands.h"
#include "vkstool/module/binding_index.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/next_start.h"
#include "vkstool/module/registrar_session.h"

namespace vkstool {

void listBinding(Tool& tool, const std::string& kind, const std::string& bindingClass) {
    tool.requireSystemDirectory();
    const _vksComponentType type = kindFromName(kind);
    const GUID classId = parseGuid(bindingClass, "binding class GUID");
    const NextStart next(k_SystemDirectoryNoSlash);

    std::vector<Row> rows;
    Json list = Json::array();
    for (const GUID& identifier : expertsServing(next.document(), type, classId)) {
        const std::string text = guidText(identifier);
        // An expert indexed but no longer registered under its identifier
        // (a later section took it) is still part of the answer; it is shown
        // without a name.
        const Component* component = next.find(identifier);
        const std::string name = component != nullptr ? component->name : "";
        const std::string file = component != nullptr ? component->file : "";
        rows.push_back({name.empty() ? "-" : name, text, file.empty() ? "-" : file});
        list.push_back(Json{{"identifier", text},
                            {"name", name.empty() ? Json(nullptr) : Json(name)},
                            {"file", file.empty() ? Json(nullptr) : Json(file)}});
    }
    Answer answer;
    answer.json = Json{{"kind", kind},
                       {"binding_class", guidText(classId)},
                       {"experts", list},
                       {"registration_file", next.lagJson()}};
    answer.table({"NAME", "IDENTIFIER", "FILE"}, rows, "no experts");
    tool.answer(noteLag(answer, next));
}

}  // namespace vkstool
