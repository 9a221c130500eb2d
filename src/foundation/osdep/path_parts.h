// The parts of a target path that a temporary file in the same directory is
// named from: the drive part (up to and including the first ":") and the
// directory part (up to and including the last "/" or "\" behind it).
#ifndef VKSUTILS_FOUNDATION_OSDEP_PATH_PARTS_H
#define VKSUTILS_FOUNDATION_OSDEP_PATH_PARTS_H

#include <stddef.h>
#include <stdint.h>

constexpr size_t k_PathMaxDrive = 63;
constexpr size_t k_PathMaxDirectory = 255;
// The candidates of temporary names, "ini$$0.TMP" to "ini$$999.TMP".
constexpr uint32_t k_TemporaryNames = 1000;

struct PathParts {
    char drive[k_PathMaxDrive + 1];
    char directory[k_PathMaxDirectory + 1];
};

// Splits path.  False when a part is longer than its field, which is refused
// rather than cut: a cut part would name another directory.
bool splitPathParts(const char* path, PathParts* parts);

// The n-th temporary name in the path's directory.  False when it does not
// fit size bytes.
bool temporaryName(const PathParts& parts, uint32_t n, char* name, size_t size);

// The directory whose entries a rename in it changes ("." for a bare name).
void directoryOf(const PathParts& parts, char* directory, size_t size);

#endif  // VKSUTILS_FOUNDATION_OSDEP_PATH_PARTS_H
