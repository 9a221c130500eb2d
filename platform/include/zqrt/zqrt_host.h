/*
 * What the stand-in offers a host program that runs the module: a program of
 * the host (the command-line tool) that loads the module in its own process
 * and wants to see or shape what the module's file calls meet, without the
 * fault-injection table of zqrt_fs.h, which stays the tests' own.  Both can
 * be in force at once: an observer sees the answer of a call that a test's
 * replacement gave, and a file answered here is answered whatever the table
 * holds.
 */
#ifndef ZQRT_HOST_H
#define ZQRT_HOST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * One file call of zqrt_fs.h, as an observer sees it once it has answered.
 * Fields a call does not have are null, -1 or 0.
 */
typedef struct zqrtFileCall {
    const char* call;   /* the table's name of it: "open", "write", "rename", ... */
    const char* path;   /* the host path it named (rename: the source) */
    const char* toPath; /* rename: the host path of the destination */
    int fd;             /* the descriptor it used, or the one open answered */
    int flags;          /* open: its flags; access: its mode */
    size_t count;       /* read, write: the bytes asked for */
    long long result;   /* the answer (a pointer answer reads as 0 for null, else 1) */
    int failed;         /* whether the answer says that the call failed */
    int error;          /* errno when it failed, else 0 */
} zqrtFileCall;

typedef void (*zqrtFileCallObserver)(const zqrtFileCall* call, void* context);

/*
 * Adds an observer, called after every file call of zqrt_fs.h on the thread
 * that made it, in the order the observers were added; errno is kept for the
 * caller whatever the observers do.  An observer must not make file calls of
 * the stand-in itself.  Answers 0, or -1 when all places are taken
 * (ZQRT_FILE_CALL_OBSERVERS) or observer is null.  Removing answers 0, or -1
 * when that pair was not added.
 */
#define ZQRT_FILE_CALL_OBSERVERS 8
int zqrtAddFileCallObserver(zqrtFileCallObserver observer, void* context);
int zqrtRemoveFileCallObserver(zqrtFileCallObserver observer, void* context);

/*
 * From now on, in this process only, every open of the target path for
 * reading (zqrtOpen read-only, zqrtFopen with "r" or "rb") opens a regular
 * file of the stand-in's holding the length bytes of contents, instead of
 * the file itself, which is neither read nor changed.  The path is mapped
 * under the root in force now.  Null contents ends it for that path.
 * Answers 0, or -1 with errno set (ENAMETOOLONG, EINVAL, ENOMEM, ENOSPC when
 * ZQRT_ANSWERED_FILES paths are answered already).
 */
#define ZQRT_ANSWERED_FILES 4
int zqrtAnswerReads(const char* targetPath, const void* contents, size_t length);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_HOST_H */
