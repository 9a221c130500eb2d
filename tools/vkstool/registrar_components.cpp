// components [--type KIND] and component ID-or-NAME: what the registrar holds
// once the product files are merged.

#include <fmt/format.h>

#include "failure.h"
#include "guid_text.h"
#include "registrar_commands.h"
#include "registrar_file.h"
#include "registrar_session.h"

namespace vkstool {

namespace {

// What a row's last column says: a dictionary that a merge brought in and the
// store has not acknowledged, a resource expert's plug-and-play name.
std::string flagsOf(const Component& component) {
    // The first match wins, so a row carries one flag at most. A resource expert with the
    // plug-and-play name ABC gives "pnp=ABC"; one with an empty name gives an empty cell.
    if (component.awaitsAcknowledgement()) return "awaits-acknowledgement";
    if (component.type == vksResourceExpert && !component.pnp.empty()) return "pnp=" + component.pnp;
    return "";
}

// The keys of a component's section that the registrar does not interpret:
// its string resources, as the merge copied them from the product file.
const std::vector<std::string> k_InterpretedKeys = {
    "Identifier", "FileName", "SchemaVersion", "Prefix", "FragmentRegistered",
    "LastInstalledSchemaVersion", "PnP", "BINDING_CLASSES"};

// Compares without regard to case, as lookups in the registration file do, so "filename" is held
// back from the resources just like "FileName".
bool interpreted(const std::string& key) {
    for (const std::string& known : k_InterpretedKeys) {
        if (equalNoCase(key, known)) return true;
    }
    return false;
}

}  // namespace

// An empty `kind` lists everything; otherwise kindFromName turns the name into the component type
// to ask for. The registrar is built before the query, so the list includes what this run's merge
// brought in.
void listComponents(Tool& tool, const std::string& kind) {
    tool.requireSystemDirectory();
    Registrar registrar;
    const std::vector<Component> components =
        kind.empty() ? registrar.allComponents() : registrar.components(kindFromName(kind));
    if (tool.out().json()) {
        Json list = Json::array();
        for (const Component& component : components) list.push_back(componentJson(component));
        tool.out().document(Json{{"components", list}});
        return;
    }
    std::vector<Row> rows;
    for (const Component& component : components) {
        // The schema version is shown for data dictionaries only; other kinds get "-". The flags
        // come last because they may be empty, and the table leaves no trailing blanks after an
        // empty last cell.
        rows.push_back({component.name, component.kind, component.identifierText, component.file,
                        component.type == vksDataDictionary ? std::to_string(component.schemaVersion) : "-",
                        flagsOf(component)});
    }
    tool.out().table({"NAME", "KIND", "IDENTIFIER", "FILE", "SCHEMA", "FLAGS"}, rows,
                     "no components are registered");
}

// Puts together two sources: the registrar's record of the component, and the sections of vks.vkr,
// which supply the product, the binding classes and the string resources. The component's name
// links them, since it is also the name of its section in the file.
void showComponent(Tool& tool, const std::string& idOrName) {
    tool.requireSystemDirectory();
    Registrar registrar;
    Component component;
    // A GUID in text form has 36 characters, or 38 with braces, and contains hyphens. Text of at
    // least that length with a hyphen is parsed as an identifier and is not tried as a name;
    // anything shorter, such as "my-expert", is looked up by name.
    if (idOrName.find('-') != std::string::npos && idOrName.size() >= 36) {
        component = registrar.component(parseGuid(idOrName, "component identifier"));
    } else {
        bool found = false;
        // Names match without regard to case, and the first match in the registrar's order is
        // taken.
        for (const Component& candidate : registrar.allComponents()) {
            if (equalNoCase(candidate.name, idOrName)) {
                component = candidate;
                found = true;
                break;
            }
        }
        if (!found) throw ToolFailure("no component is registered under the name " + idOrName);
    }

    // Must come after the registrar is built: building it merges product files into vks.vkr, and
    // an earlier read would miss the sections just added. If the file cannot be read it counts as
    // empty, and the component is shown without resources.
    const RegistrationFile file = RegistrationFile::read(tool.hostSystemDirectory() + "/vks.vkr");
    Json resources = Json::object();
    if (const RegistrationFile::Entries* section = file.section(component.name)) {
        for (const auto& entry : *section) {
            if (!interpreted(entry.first)) resources[entry.first] = entry.second;
        }
    }
    // Both pointers lead into `file` and are null when the entry is missing, so `file` has to
    // outlive their use below. JSON shows a missing entry as null.
    const std::string* product = file.value("VKRContentsSection", component.name);
    const std::string* bindingClasses = file.value(component.name, "BINDING_CLASSES");

    if (tool.out().json()) {
        Json json = componentJson(component);
        json["product"] = product ? Json(*product) : Json(nullptr);
        json["binding_classes"] = bindingClasses ? Json(*bindingClasses) : Json(nullptr);
        json["resources"] = resources;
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
        // The value with all 32 bits set means that no schema was installed, so it is printed as
        // "none" and not as 4294967295.
        fields.emplace_back("last installed schema",
                            component.lastInstalledSchemaVersion == 0xFFFFFFFFu
                                ? std::string("none")
                                : std::to_string(component.lastInstalledSchemaVersion));
    } else if (component.type == vksResourceExpert) {
        fields.emplace_back("pnp", component.pnp);
    }
    if (bindingClasses) fields.emplace_back("binding classes", *bindingClasses);
    // The conversion to a string cannot fail, because `resources` was filled with string values
    // only.
    for (const auto& resource : resources.items())
        fields.emplace_back("resource " + resource.key(), resource.value().get<std::string>());
    tool.out().fields(fields);
}

}  // namespace vkstool
