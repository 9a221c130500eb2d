#include "binding_index.h"

#include <cstring>
#include <map>
#include <string>

#include "registration/binding_class_text.h"
#include "registration/component_section.h"
#include "registration/registration_layout.h"
#include "system_paths/system_paths.h"
#include "vkstool/module/wide_text.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace layout = vks_registration;

namespace {

const char16_t k_BindingClassesResource[] = u"BINDING_CLASSES";

// A file of the previous installation is described by that installation's
// registration file, which the module's resource reader reads afresh.
bool previousInstallationClasses(const std::string& fileName, layout::BindingClassTable& table) {
    const std::u16string file = widen(fileName);
    char* text = nullptr;
    const HRESULT result = vksGetStringResource(layout::k_BindingClassGroupSeparator, file.c_str(),
                                                k_BindingClassesResource, &text,
                                                layout::k_BindingClassesTextLimit);
    const bool found = SUCCEEDED(result) && text != nullptr && text[0] != '\0';
    if (found) layout::parseBindingClasses(text, table);
    vksFree(text);
    return found;
}

}  // namespace

std::vector<GUID> expertsServing(IniHandle* document, _vksComponentType type,
                                 const GUID& bindingClass) {
    const layout::ComponentFileIndex files(document);
    // The table of each file is read once, as the registrar caches it; a
    // file without one is asked again for its next expert.
    std::map<std::string, layout::BindingClassTable> tables;
    std::vector<GUID> experts;
    const int32_t count = IniGetNumEntries(document, layout::k_ComponentsSection);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, layout::k_ComponentsSection, position, &key) != 1) continue;
        const std::string name(key);
        const layout::ComponentSection read =
            layout::readComponentSection(document, name.c_str(), k_SystemDirectory);
        if (read.type != type) continue;
        const std::string fileName(read.fileName.c_str());
        auto table = tables.find(fileName);
        if (table == tables.end()) {
            layout::BindingClassTable found;
            const bool previous = fileName.find(layout::k_PreviousInstallationMarker) !=
                                  std::string::npos;
            if (!(previous ? previousInstallationClasses(fileName, found)
                           : layout::collectBindingClasses(files, fileName.c_str(), found)))
                continue;
            table = tables.emplace(fileName, std::move(found)).first;
        }
        const auto group = table->second.find(read.identifier);
        if (group == table->second.end()) continue;
        for (const GUID& served : group->second) {
            if (served == bindingClass) experts.push_back(read.identifier);
        }
    }
    return experts;
}

}  // namespace vkstool
