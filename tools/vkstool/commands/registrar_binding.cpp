// binding KIND CLASS-GUID: the experts that serve a binding class, as the
// registrar indexed them from the experts' "BINDING_CLASSES" when it was
// built.

#include "registrar_commands.h"
#include "vkstool/failure.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/registrar_session.h"
#include "vkstool/module/wide_text.h"
#include "vksutils/vksguids.h"

namespace vkstool {

void listBinding(Tool& tool, const std::string& kind, const std::string& bindingClass) {
    tool.requireSystemDirectory();
    const _vksComponentType type = kindFromName(kind);
    const GUID classId = parseGuid(bindingClass, "binding class GUID");
    Registrar registrar;
    Held<IvksDynamicRegistrar> dynamic(
        registrar.query<IvksDynamicRegistrar>(IID_IvksDynamicRegistrar, "QueryInterface(IvksDynamicRegistrar)"));
    ULONG count = 0;
    GUID* identifiers = nullptr;
    // A class that no expert serves is an empty answer, not a failure.
    const HRESULT result = dynamic->GetComponentsForBindingClass(type, classId, &count, &identifiers);
    if (result == VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS) {
        count = 0;
    } else {
        check(result, "GetComponentsForBindingClass");
    }
    ModuleBlock<GUID> owned(identifiers);

    std::vector<Row> rows;
    Json list = Json::array();
    for (ULONG i = 0; i < count; ++i) {
        const std::string text = guidText(owned.get()[i]);
        // An expert indexed but no longer registered under its identifier
        // is still part of the answer; it is shown without a name.
        Component component;
        _vksComponent2 record{};
        if (SUCCEEDED(registrar.get()->GetComponent(owned.get()[i], &record))) {
            component.name = narrow(record.name);
            component.file = narrow(record.fileName);
            vksutilsFreeComponent2(&record);
        }
        rows.push_back({component.name.empty() ? "-" : component.name, text, component.file.empty() ? "-" : component.file});
        list.push_back(Json{{"identifier", text},
                            {"name", component.name.empty() ? Json(nullptr) : Json(component.name)},
                            {"file", component.file.empty() ? Json(nullptr) : Json(component.file)}});
    }
    Answer answer;
    answer.json = Json{{"kind", kind}, {"binding_class", guidText(classId)}, {"experts", list}};
    tool.answer(answer.table({"NAME", "IDENTIFIER", "FILE"}, rows, "no experts"));
}

}  // namespace vkstool
