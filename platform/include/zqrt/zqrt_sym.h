/*
 * The system symbol table and the module loader.
 *
 * sysSymTbl holds what was added to it, newest first, and in front of all
 * the process's global symbols: a name it does not hold is looked up among
 * those of the program and the libraries it started with, then of the
 * modules the loader holds (oldest first), then of anything else loaded
 * with global symbols.  As on the board, a module's functions are found by
 * name while it is loaded, and no longer once the last load is freed.
 *
 * The module loader is registered in the table only, under
 * "VxLoadLibraryFromPath" and "VxFreeLibrary" (see zqrtLoadLibraryFunc and
 * zqrtFreeLibraryFunc); no library exports it under those names, so a table
 * without them has no loader.
 */
#ifndef ZQRT_SYM_H
#define ZQRT_SYM_H

#include <stdint.h>

#include "zqrt/zqrt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zqrtSymbolTable* SYMTAB_ID;

/* The system symbol table, the only one there is. */
extern SYMTAB_ID sysSymTbl;

/* Kinds of symbols, or-ed together. */
typedef unsigned char SYM_TYPE;
#define SYM_GLOBAL 0x01
#define SYM_TEXT 0x04
#define SYM_DATA 0x08

/*
 * Finds a symbol by name: first in the table, then among the process's
 * global symbols (a function there is SYM_GLOBAL | SYM_TEXT, anything else
 * SYM_GLOBAL | SYM_DATA).  Writes its address to *value and, when type is
 * not null, its kind to *type.  ERROR with errno ENOENT when the name is
 * unknown, EINVAL for another table, a null name or a null value pointer.
 */
STATUS symFindByName(SYMTAB_ID table, const char* name, char** value, SYM_TYPE* type);

/*
 * Adds a symbol to the table.  A name may be added more than once: the
 * newest entry is found first and hides the older ones and any global
 * symbol of that name.  The group is kept but has no meaning on the host.
 * ERROR with errno EINVAL for another table or a null or empty name, ENOMEM.
 */
STATUS symAdd(SYMTAB_ID table, const char* name, char* value, SYM_TYPE type, uint16_t group);

/*
 * Removes the newest entry of that name and kind from the table, so that an
 * older one, or the global symbol, is found again.  ERROR with errno ENOENT
 * when the table holds no such entry, EINVAL for another table or a null
 * name.  The process's global symbols cannot be removed.
 */
STATUS symRemove(SYMTAB_ID table, const char* name, SYM_TYPE type);

/*
 * "VxLoadLibraryFromPath": loads the module at a target path (mapped under
 * the root as file paths are; a relative path is taken against the working
 * directory, never searched for) with its symbols made global, and answers
 * its handle, or 0 when it does not load (errno ENOENT when there is no such
 * file, ENOEXEC when there is but it is no regular file or does not load,
 * EINVAL for a null or empty path).  Only a file that only trusted users can
 * change is loaded: it must belong to root, to the calling user or to the
 * owner of its directory, and neither it nor its directory (unless sticky)
 * may be writable by the group or others; otherwise the answer is 0 with
 * errno EPERM and zqrtLoaderError names the file and the permission to fix.
 * A FIFO or device is refused without being opened.  Loading a module again
 * answers the same handle; each load needs its own free.  The flags are 0.
 */
typedef intptr_t (*zqrtLoadLibraryFunc)(const char* path, int flags);

/*
 * "VxFreeLibrary": undoes one load of the module; the last free unloads it.
 * ERROR with errno EINVAL for a handle that no load answered (or that was
 * freed as often as it was loaded).  The flags are 0.
 */
typedef STATUS (*zqrtFreeLibraryFunc)(intptr_t handle, int flags);

/* Why the calling thread's last failed load failed, in the host loader's
 * words or, for a file refused before loading, in one sentence naming it;
 * "" when there was none. */
const char* zqrtLoaderError(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_SYM_H */
