// settings client and identity, as they look: what a storage holds, read with the manager's
// plain reader, without the module's answer, which allocates an endpoint
// for a storage the jar does not know, creates a missing settings file and
// takes the files' locks.  It shows the settings file's entries as stored
// and the storage's endpoint in the jar, or the one a call would hand out.

#include <optional>
#include <string>
#include <vector>

#include "doctor_commands.h"
#include "settings_keys/settings_keys.h"
#include "settings_names.h"
#include "vkstool/failure.h"
#include "vkstool/module/plain_settings.h"

namespace vkstool {

namespace keys = zq::vyn::settings;

void peekClientSettings(Tool& tool, const std::string& storage) {
    tool.requireSystemDirectory();
    const std::string file = settingsFilePath(storage);
    const std::string jarFile = jarFilePath();
    const PlainSettings settingsFile(file);
    const IniMgrSections& settings = settingsFile.sections();
    const FileRead settingsRead = settingsFile.read();
    const PlainSettings jar(jarFile);
    const FileRead jarRead = jar.read();

    std::optional<std::string> endpoint;
    std::optional<std::string> next =
        jar.entry(keys::k_OfflineStorageSection, keys::k_NextEndpointKey);
    if (!storage.empty()) endpoint = jar.entry(keys::k_OfflineStorageSection, storage);

    Json entries = Json::object();
    std::vector<Field> fields{{"settings file", file + " (" + readWord(settingsRead) + ")"},
                              {"jar", jarFile + " (" + readWord(jarRead) + ")"}};
    for (const auto& [section, keys] : settings) {
        for (const auto& [key, entry] : keys) {
            entries[section][key] = entry.value;
            fields.emplace_back("[" + section + "] " + key, entry.value);
        }
    }
    if (!storage.empty()) {
        fields.emplace_back("offline endpoint",
                            endpoint
                                ? *endpoint
                                : "(none: a local client call would be handed " +
                                      (next ? std::string(keys::k_NextEndpointKey) + " " + *next
                                            : std::to_string(keys::k_FirstOfflineEndpoint)) +
                                      ")");
    }
    Answer answer;
    answer.json = Json{{"file", file},
                       {"file_read", readWord(settingsRead)},
                       {"entries", entries},
                       {"jar", jarFile},
                       {"jar_read", readWord(jarRead)},
                       {"storage", storage.empty() ? Json(nullptr) : Json(storage)},
                       {"offline_endpoint", endpoint ? Json(*endpoint) : Json(nullptr)},
                       {"next_endpoint", next ? Json(*next) : Json(nullptr)}};
    tool.answer(answer.fields(fields));
}

void peekIdentity(Tool& tool) {
    tool.requireSystemDirectory();
    const PlainSettings jar(jarFilePath());
    const std::optional<std::string> stored =
        jar.entry(keys::k_ServerSection, keys::k_ServerIdentityKey);
    Answer answer;
    answer.json =
        Json{{"identity", stored ? Json(*stored) : Json(nullptr)}, {"stored", stored.has_value()}};
    tool.answer(answer.line(
        stored
            ? *stored
            : "no identity is stored yet: the first call makes one (`vkstool identity --create`)"));
}

}  // namespace vkstool
