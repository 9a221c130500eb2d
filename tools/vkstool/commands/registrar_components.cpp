// components [--type KIND] and component ID-or-NAME: what the registrar of
// the store's next start would hold, the product files merged in memory.

#include <fmt/format.h>

#include "component_filter.h"
#include "registrar_commands.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/next_start.h"
#include "vkstool/module/products_of_components.h"
#include "vkstool/module/registrar_session.h"
#include "vkstool/module/registration_view.h"

namespace vkstool {

namespace {

// The keys of a component's section that the registrar interprets; the
// others are its string resources, as the merge copied them from the
// product file.
bool interpreted(const std::string& key) {
    using namespace vks_registration;
    for (const char* known :
         {k_IdentifierKey, k_FileNameKey, k_SchemaVersionKey, k_PrefixKey, k_FragmentRegisteredKey,
          k_LastInstalledSchemaVersionKey, k_PnPKey, k_BindingClassesKey}) {
        if (sameName(key, known)) return true;
    }
    return false;
}

}  // namespace

void listComponents(Tool& tool, const ComponentQuery& query) {
    tool.requireSystemDirectory();
    const NextStart next(k_SystemDirectoryNoSlash);
    ProductsOfComponents products(next.document());
    Json list = Json::array();
    std::vector<Row> rows;
    for (const Component& component : next.allComponents()) {
        const std::string product = products.of(component.name).value_or("");
        if (!wanted(query, component, product)) continue;
        Json json = componentJson(component);
        json["product"] = product.empty() ? Json(nullptr) : Json(product);
        list.push_back(json);
        rows.push_back(componentCells(query, component, product));
    }
    Answer answer;
    answer.json = Json{{"components", list}, {"registration_file", next.lagJson()}};
    answer.table(
        componentHeaders(query), rows,
        next.allComponents().empty() ? "no components are registered" : "no component matches");
    tool.answer(noteLag(answer, next));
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

    Answer answer;
    answer.json = componentJson(component);
    answer.json["product"] = product ? Json(*product) : Json(nullptr);
    answer.json["binding_classes"] = bindingClasses ? Json(*bindingClasses) : Json(nullptr);
    answer.json["resources"] = resources;
    answer.json["registration_file"] = next.lagJson();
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
        fields.emplace_back(
            "fragment registered",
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
    answer.fields(fields);
    tool.answer(noteLag(answer, next));
}

}  // namespace vkstool
