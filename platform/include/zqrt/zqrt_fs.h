/*
 * The board's file system, as the stand-in offers it on the host.
 *
 * Every absolute target path ("/c/zq-rt/system/vks.vkr") is placed under the
 * host directory named by ZQRT_ROOT, or set by zqrtSetRoot; without a root the
 * path is used as it is.  Relative paths are the host's, against the working
 * directory, and device prefixes such as "host:" are passed through unmapped.
 * The texts the module stores and returns stay target paths; only the calls
 * below ever see a host path.
 *
 * Each call goes through one table of function pointers (the way SQLite keeps
 * its system calls), so that a test can make any of them fail -- a write that
 * stops half way, a full disk, a refused rename -- without touching the
 * module.  The calls set errno and answer exactly as the POSIX call they stand
 * for.  The table is the tests' own: a host program that runs the module and
 * wants to watch or shape its file calls uses zqrt_host.h instead.
 */
#ifndef ZQRT_FS_H
#define ZQRT_FS_H

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest host path the stand-in builds, terminator included. */
#define ZQRT_HOST_PATH_MAX 4096

/*
 * Sets the host directory under which absolute target paths are placed, or,
 * given a null pointer, returns to the value of ZQRT_ROOT.  An empty text means
 * no root.  Not safe against calls running on other threads at the same time:
 * tests set the root before they start any work.
 */
void zqrtSetRoot(const char* hostDirectory);

/* The root in force ("" when there is none); valid until the next zqrtSetRoot. */
const char* zqrtRoot(void);

/*
 * Writes the host path of a target path into out (size bytes, terminated).
 * "." and ".." components of an absolute path are resolved first, so that a
 * target path can never name anything above the root.  Answers 0, or -1 with
 * errno ENAMETOOLONG when the host path does not fit, EINVAL for a null path.
 */
int zqrtHostPath(const char* targetPath, char* out, size_t size);

/* POSIX calls through the mapping and the table. */
int zqrtOpen(const char* path, int flags, ...);
int zqrtClose(int fd);
ssize_t zqrtRead(int fd, void* buffer, size_t count);
ssize_t zqrtWrite(int fd, const void* buffer, size_t count);
off_t zqrtLseek(int fd, off_t offset, int whence);
int zqrtFsync(int fd);
int zqrtFtruncate(int fd, off_t length);
int zqrtFstat(int fd, struct stat* info);
int zqrtFchmod(int fd, mode_t mode);
int zqrtFchown(int fd, uid_t owner, gid_t group);
int zqrtStat(const char* path, struct stat* info);
int zqrtAccess(const char* path, int mode);
int zqrtRename(const char* from, const char* to);
int zqrtUnlink(const char* path);
int zqrtMkdir(const char* path, mode_t mode);
int zqrtRmdir(const char* path);
DIR* zqrtOpendir(const char* path);
struct dirent* zqrtReaddir(DIR* directory);
int zqrtClosedir(DIR* directory);

/*
 * fstatat: a relative path is taken against the directory of the descriptor
 * (dirfd of a listing, or AT_FDCWD) and is not mapped; an absolute one is
 * mapped as every other path, and the descriptor is then ignored.
 */
int zqrtFstatat(int directoryFd, const char* path, struct stat* info, int flags);

/*
 * The working directory.  One under the root is reported without the root's
 * prefix, so that the module sees the target path; chdir maps its argument.
 */
char* zqrtGetcwd(char* buffer, size_t size);
int zqrtChdir(const char* path);

/*
 * The effective user of the process.  Whether the caller is root decides who
 * gets the files it writes, so it goes through the table too: a test can
 * play root, and watch the fchown calls that follow, without being root.
 */
uid_t zqrtGeteuid(void);

/* Flushes a directory's entries (a rename inside it) to stable storage. */
int zqrtSyncDirectory(const char* path);

/* The stdio calls the INI engines and the trace reader use. */
FILE* zqrtFopen(const char* path, const char* mode);
int zqrtFclose(FILE* stream);
size_t zqrtFread(void* buffer, size_t size, size_t count, FILE* stream);
size_t zqrtFwrite(const void* buffer, size_t size, size_t count, FILE* stream);
int zqrtFflush(FILE* stream);

/*
 * The fault-injection table.  Every call above that reaches the host does so
 * through the entry of the same name without the prefix ("open", "write",
 * "rename", "fopen", "fwrite", ...).  zqrtSetSyscall replaces an entry, given
 * a function of the host call's own type (the variadic ones take the mode as a
 * third argument: int (*)(const char*, int, mode_t) for "open"); a null
 * function restores the host's.  Answers 0, or -1 for an unknown name.
 * zqrtGetSyscall answers the host's function, so that a replacement can
 * forward to it; zqrtResetSyscalls restores every entry.
 */
typedef void (*zqrtSyscallPtr)(void);
int zqrtSetSyscall(const char* name, zqrtSyscallPtr function);
zqrtSyscallPtr zqrtGetSyscall(const char* name);
void zqrtResetSyscalls(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_FS_H */
