// One open settings file or jar for the length of one call: an INI manager
// held under its file's lock from open() until the object goes.
//
// Opening is the one step that can fail for the whole call: a file that
// cannot be loaded at all gives E_OUTOFMEMORY when the heap ran out and
// VKS_E_INI_LOAD_FAILED otherwise.  A file that does not exist reads as
// empty (the manager creates it).  Nothing is saved unless save() is called.
//
// Lock order: a call that needs both files opens the settings file first and
// the jar second, and never the other way round.
#ifndef VKSUTILS_SETTINGS_SETTINGS_FILE_H
#define VKSUTILS_SETTINGS_SETTINGS_FILE_H

#include <stdint.h>

#include "foundation/string_base.h"
#include "settings/settings_reads.h"
#include "vksutils/vkstypes.h"

class CvksIniMgr;

namespace zq {
namespace vyn {
namespace settings {

class SettingsFile : public SettingsSource {
public:
    SettingsFile() = default;
    // Releases the file's lock without saving.
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Takes the path over (the argument is left with what the object held).
    HRESULT open(WideString& path);

    // The settings file of the caller's choice (settingsFilePath): a name
    // that is refused gives E_INVALIDARG before anything is opened.
    HRESULT openSettings(int32_t namedFile, const WCHAR* name);

    HRESULT openJar();

    // Whether the key exists; its value, cut to size - 1 bytes and always
    // terminated, in the buffer.
    bool get(const char* section, const char* key, char* buffer, uint32_t size) override;

    // Sets the value, unquoted, creating the section when it is missing.
    HRESULT set(const char* section, const char* key, const char* value);

    // Writes the document when it changed: S_OK, or E_FAIL when the file
    // could not be replaced.
    HRESULT save();

private:
    WideString m_path;
    CvksIniMgr* m_manager = nullptr;
};

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_FILE_H
