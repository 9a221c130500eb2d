/*
 * Reads a whole settings file into memory, parses it into the caller's sections, and folds the
 * parser's verdict into the file-read answer.
 */
#include "ini_mgr/dialect/plain_reader.h"

#include <string>

#include "foundation/osdep/whole_file.h"
#include "vksutils/vkstypes.h"

FileRead iniMgrReadPlain(const char* path, IniMgrSections& sections) {
    // Cleared first, so a failed read leaves no earlier content behind.
    sections.clear();
    std::string bytes;
    const FileRead read = readWholeFileBytes(path, bytes);
    if (read != FileRead::Read) return read;
    return iniMgrRead(bytes.data(), bytes.size(), sections) == S_OK ? FileRead::Read
                                                                    : FileRead::ReadInPart;
}
