// components [--type KIND] and component ID-or-NAME: what the registrar of
// the store's next start would hold, the product files merged in memory.

#include <fmt/format.h>

#include "registrar_commands.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/next_start.h"
#include "vkstool/module/registrar_session.h"
#include "vkstool/module/registration_view.h"

namespace vkstool {

namespace {

// What a row's last column says: a dictionary that a merge brought in and the
// store has not acknowledged, a resource expert's plug-and-play name.
std::string flagsOf(const Component& component) {
    if (component.awaitsAcknowledgement()) return "awaits-acknowledgement";
    if (component.type == vksResourceExpert && !component.pnp.empty()) return "pnp=" + component.pnp;
    return "";
}

// The keys of a component's section that the registrar interprets; the
// others are its string resources, as the merge copied them from the
// product file.
bool interpreted(const std::string& key) {
    using namespace vks_registration;
    for (const char* known : {k_IdentifierKey, k_FileNameKey, k_SchemaVersionKey, k_PrefixKey,
                              k_FragmentRegisteredKey, k_LastInstalledSchemaVersionKey, k_PnPKey,
                              k_BindingClassesKey}) {
        if (sameName(key, known)) return true;
    }
    return false;
}

}  // namespace

void listComponents(Tool& tool, const std::string& kind) {
    tool.requireSystemDirectory();
    const _vksComponentType type = kind.empty() ? vksDataDictionary : kindFromName(kind);
    const NextStart next(k_SystemDirectoryNoSlash);
    const std::vector<Component> components = kind.empty() ? next.allComponents() : next.components(type);
    if (tool.out().json()) {
        Json list = Json::array();
        for (const Component& component : components) list.push_back(componentJson(component));
        tool.out().document(Json{{"components", list}, {"registration_file", next.lagJson()}});
        return;
    }
    std::vector<Row> rows;
    for (const Component& component : components) {
        rows.push_back({component.name, component.kind, component.identifierText, component.file,
                        component.type == vksDataDictionary ? std::to_string(component.schemaVersion) : "-",
                        flagsOf(component)});
    }
    tool.out().table({"NAME", "KIND", "IDENTIFIER", "FILE", "SCHEMA", "FLAGS"}, rows,
                     "no components are registered");
    noteLag(tool, next);
}

void showComponent(Tool& tool, const std::string& idOrName) {
    tool.requireSystemDirectory();
    const NextStart next(k_SystemDirectoryNoSlash);
    Component component;
    if (idOrName.find('-') != std::string::npos && idOrName.size() >= 36) {
        component = next.component(parseGuid(idOrName, "component identifier"));
    } else {
        bool found = false;
        for (const Component& candidate : next.allComponents()) {
            if (sameName(candidate.name, idOrName)) {
                component = candidate;
                found = true;
                break;
            }
        }
        if (!found) throw ToolFailure("no component is registered under the name " + idOrName);
    }

    const RegistrationView file(next.document());
    Json resources = Json::object();
    for (auto& [key, value] : file.entries(component.name.c_str())) {
        if (!interpreted(key)) resources[key] = value;
    }
    const std::optional<std::string> product = file.productOf(component.name);
    const std::optional<std::string> bindingClasses =
        file.value(component.name.c_str(), vks_registration::k_BindingClassesKey);

    if (tool.out().json()) {
        Json json = componentJson(component);
        json["product"] = product ? Json(*product) : Json(nullptr);
        json["binding_classes"] = bindingClasses ? Json(*bindingClasses) : Json(nullptr);
        json["resources"] = resources;
        json["registration_file"] = next.lagJson();
        tool.out().document(json);
        return;
    }
    std::vector<Field> fields = {
        {"name", component.name},
        {"kind", component.kind},
        {"identifier", component.identifierText},
        {"file", component.file},
        {"product", product ? *product : "(registered by the store itself)"},
        {"size", std::to_string(component.size)},
        {"revision", fmt::format("{}", component.revision)},
    };
    if (component.type == vksDataDictionary) {
        fields.emplace_back("schema version", std::to_string(component.schemaVersion));
        fields.emplace_back("prefix", component.prefix);
        fields.emplace_back("fragment registered",
                            fmt::format("{}{}", component.fragmentRegistered,
                                        component.awaitsAcknowledgement() ? " (awaits acknowledgement)" : ""));
        fields.emplace_back("last installed schema",
                            component.lastInstalledSchemaVersion == 0xFFFFFFFFu
                                ? std::string("none")
                                : std::to_string(component.lastInstalledSchemaVersion));
    } else if (component.type == vksResourceExpert) {
        fields.emplace_back("pnp", component.pnp);
    }
    if (bindingClasses) fields.emplace_back("binding classes", *bindingClasses);
    for (const auto& resource : resources.items())
        fields.emplace_back("resource " + resource.key(), resource.value().get<std::string>());
    tool.out().fields(fields);
    noteLag(tool, next);
}

}  // namespace vkstool
