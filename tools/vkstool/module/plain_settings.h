// A settings file or the jar as the module would read it, read with the
// manager's plain reader: no lock is taken, a missing file is not created
// and nothing is written.  The module's rules of the values
// (settings/settings_reads.h) read it as they read the manager's document.
#ifndef VKSTOOL_PLAIN_SETTINGS_H
#define VKSTOOL_PLAIN_SETTINGS_H

#include <optional>
#include <string>

#include "ini_mgr/dialect/plain_reader.h"
#include "settings/settings_reads.h"

namespace vkstool {

class PlainSettings : public zq::vyn::settings::SettingsSource {
public:
    // The file at a board path.
    explicit PlainSettings(const std::string& boardPath);

    FileRead read() const { return m_read; }
    // Whether a module's manager could load the file: it is missing (and the
    // manager would create it empty) or holds what was read.
    bool loads() const { return m_read != FileRead::NotRegular && m_read != FileRead::Failed; }
    const IniMgrSections& sections() const { return m_sections; }

    std::optional<std::string> entry(const std::string& section, const std::string& key) const;
    bool get(const char* section, const char* key, char* buffer, uint32_t size) override;

private:
    IniMgrSections m_sections;
    FileRead m_read;
};

// How the file was read, in words: "read", "missing", ...
const char* readWord(FileRead read);

}  // namespace vkstool

#endif  // VKSTOOL_PLAIN_SETTINGS_H
