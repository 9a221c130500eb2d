// Splitting target paths into drive and directory parts, and the names of
// temporary files made from them.

#include "foundation/osdep/path_parts.h"

#include <stdio.h>
#include <string.h>

// Cuts a path into two parts that keep their closing character, so the other functions rebuild
// names by plain concatenation: host:/a/b.ini gives host: and /a/, and from these
// host:/a/ini$$7.TMP for n = 7.
bool splitPathParts(const char* path, PathParts* parts) {
    parts->drive[0] = '\0';
    parts->directory[0] = '\0';
    const char* colon = strchr(path, ':');
    const size_t driveLength = colon ? static_cast<size_t>(colon - path) + 1 : 0;
    const char* rest = path + driveLength;
    const char* lastSeparator = nullptr;
    for (const char* p = rest; *p; ++p) {
        if (*p == '/' || *p == '\\') lastSeparator = p;
    }
    const size_t directoryLength = lastSeparator ? static_cast<size_t>(lastSeparator - rest) + 1
                                                 : 0;
    // A refusal leaves both parts empty, which directoryOf turns into ".", so callers must check
    // the result first.
    if (driveLength > k_PathMaxDrive || directoryLength > k_PathMaxDirectory) return false;
    memcpy(parts->drive, path, driveLength);
    parts->drive[driveLength] = '\0';
    memcpy(parts->directory, rest, directoryLength);
    parts->directory[directoryLength] = '\0';
    return true;
}

bool temporaryName(const PathParts& parts, uint32_t n, char* name, size_t size) {
    const int length = snprintf(name, size, "%s%s%s%1u.%s", parts.drive, parts.directory, "ini$$",
                                static_cast<unsigned>(n), "TMP");
    // snprintf returns the full length without the terminator, so a length equal to size already
    // means a cut name.
    return length >= 0 && static_cast<size_t>(length) < size;
}

void directoryOf(const PathParts& parts, char* directory, size_t size) {
    if (parts.drive[0] == '\0' && parts.directory[0] == '\0') {
        snprintf(directory, size, ".");
    } else {
        // A cut is not reported here; 319 bytes (63 + 255 + terminator) hold the longest parts.
        snprintf(directory, size, "%s%s", parts.drive, parts.directory);
    }
}
