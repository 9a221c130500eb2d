#include "root_state.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "foundation/md5vks.h"
#include "ini_mgr/dialect/plain_reader.h"
#include "registration/registration_layout.h"
#include "settings_keys/settings_keys.h"
#include "vkstool/module/next_start.h"
#include "vkstool/module/registration_view.h"

namespace vkstool {

namespace {

namespace fs = std::filesystem;
namespace layout = vks_registration;
namespace keys = zq::vyn::settings;

constexpr char k_Missing[] = "missing";
constexpr char k_SettingsExtension[] = ".ini";

// What a start makes of a product file: merged (new, changed or as it
// was), or the reason it is not.
std::string productState(const DryRunProduct& product) {
    if (product.status == "new" || product.status == "changed" || product.status == "unchanged")
        return "merged";
    return product.status;
}

Json products(const NextStart& next) {
    Json found = Json::object();
    for (const DryRunProduct& product : next.products()) {
        if (product.status == "gone") continue;
        found[product.file] = productState(product);
    }
    return found;
}

Json components(Tool& tool, const NextStart& next, Json& digests) {
    Json found = Json::object();
    for (const Component& component : next.allComponents()) {
        const bool dictionary = component.type == vksDataDictionary;
        found[component.name] =
            Json{{"kind", component.kind},
                 {"identifier", component.identifierText},
                 {"file", component.file},
                 {"schema_version", dictionary ? Json(component.schemaVersion) : Json(nullptr)}};
        if (dictionary) digests[component.name] = fileDigest(tool.hostPath(component.file));
    }
    return found;
}

Json settings(Tool& tool) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(tool.hostSystemDirectory(), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == k_SettingsExtension && name != keys::k_JarFileNameNarrow)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    Json found = Json::object();
    for (const std::string& name : names) {
        IniMgrSections sections;
        const std::string file = std::string(k_SystemDirectory) + name;
        const FileRead read = iniMgrReadPlain(file.c_str(), sections);
        if (read != FileRead::Read && read != FileRead::ReadInPart) {
            found[name] = "unreadable";
            continue;
        }
        for (const auto& [section, entries] : sections) {
            for (const auto& [key, entry] : entries)
                found[name + " [" + section + "] " + key] = entry.value;
        }
    }
    return found;
}

}  // namespace

std::string fileDigest(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) return k_Missing;
    Cmd5vks digest;
    char buffer[8192];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        digest.Update(buffer, static_cast<size_t>(file.gcount()));
    }
    if (file.bad()) return k_Missing;
    uint8_t bytes[16];
    digest.Final(bytes);
    std::string text;
    for (uint8_t byte : bytes) text += fmt::format("{:02x}", byte);
    return text;
}

Json rootState(Tool& tool) {
    tool.requireSystemDirectory();
    const NextStart next(k_SystemDirectoryNoSlash);
    const RegistrationView file(next.document());
    const std::optional<std::string> schema =
        file.value(layout::k_StoreSection, layout::k_SchemaVersionKey);
    Json digests = Json::object();
    Json state = Json::object();
    state["products"] = products(next);
    state["store_schema_version"] = schema ? Json(*schema) : Json(nullptr);
    state["components"] = components(tool, next, digests);
    state["digests"] = digests;
    state["settings"] = settings(tool);
    return state;
}

}  // namespace vkstool
