// Names that become file names or keys of the settings files: a settings
// file "NAME.ini" in the system directory, a storage's entry in the jar.  The
// jar's dialect reads keys as single words, so a name with white space would
// be written but never read back; and a name with a slash would name a file
// outside the system directory.  The tool refuses both.
#ifndef VKSTOOL_SETTINGS_NAMES_H
#define VKSTOOL_SETTINGS_NAMES_H

#include <string>

namespace vkstool {

// Raises UsageError unless `name` is a usable name; `what` says what it names.
void checkSettingsName(const std::string& name, const std::string& what);

// A settings file's name as the module wants it, without ".ini": a user may
// name the file either way.  (A storage's name is a key of the jar and is
// taken as given.)
std::string settingsFileName(const std::string& given);

// The board path of the settings file NAME.ini in the system directory; of
// the default settings file when name is empty.
std::string settingsFilePath(const std::string& name);

// The board path of the jar.
std::string jarFilePath();

}  // namespace vkstool

#endif  // VKSTOOL_SETTINGS_NAMES_H
