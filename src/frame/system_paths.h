// Where the module's files live on the board.  Every file the module reads or
// writes is in the system directory.
#ifndef VKSUTILS_FRAME_SYSTEM_PATHS_H
#define VKSUTILS_FRAME_SYSTEM_PATHS_H

// The system directory, with and without its closing separator.
constexpr char k_SystemDirectory[] = "/c/zq-rt/system/";
constexpr char k_SystemDirectoryNoSlash[] = "/c/zq-rt/system";
constexpr char16_t k_SystemDirectoryWide[] = u"/c/zq-rt/system/";

#endif  // VKSUTILS_FRAME_SYSTEM_PATHS_H
