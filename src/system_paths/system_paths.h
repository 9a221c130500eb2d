// Where the module's files live on the board.  Every file the module reads or
// writes is in the system directory.  A folder of its own, which uses
// nothing, so that the module and the command-line tool, which builds the
// board's paths of the same files, spell the directory in one place.
#ifndef VKSUTILS_SYSTEM_PATHS_SYSTEM_PATHS_H
#define VKSUTILS_SYSTEM_PATHS_SYSTEM_PATHS_H

// The system directory, with and without its closing separator.
constexpr char k_SystemDirectory[] = "/c/zq-rt/system/";
constexpr char k_SystemDirectoryNoSlash[] = "/c/zq-rt/system";
constexpr char16_t k_SystemDirectoryWide[] = u"/c/zq-rt/system/";

// The platform's RPC module, which creates GUIDs, in the system directory.
constexpr char k_RpcModuleName[] = "zqrpcs.out";
constexpr char k_RpcModulePath[] = "/c/zq-rt/system/zqrpcs.out";
constexpr char16_t k_RpcModulePathWide[] = u"/c/zq-rt/system/zqrpcs.out";

#endif  // VKSUTILS_SYSTEM_PATHS_SYSTEM_PATHS_H
