// Paths and directories of the board's file system.
//
// Paths travel as wide strings and become narrow text (every unit above 0xFF
// turns into "?") only at the moment an operating-system call needs them.
// Every such call goes through the platform's file calls, so an absolute
// path reaches the host under the root of the board's disk, and no text
// these functions answer ever holds a host path.
//
// The separator is "/" everywhere; findFiles also accepts "\" between the
// directory and the name pattern.  A path is absolute when its first ":" is
// immediately followed by "/" (a device prefix such as "host:"), or, when it
// holds no ":", when it begins with "/"; every other path, the empty one
// included, is relative.  The working directory belongs to the calling task
// and is never used implicitly: the operations that touch files or
// directories want absolute paths, except makeDirectory, which hands its path
// to the system as it is.
//
// A path whose text holds a zero unit cannot be handed to the system without
// naming something else (the system would stop reading at the zero): the
// operations that raise refuse it with InvalidArgument, the tests answer
// false, lastWriteTime the no-time value and findFiles the empty list.
//
// Nothing keeps state; nothing is retried.  A partly created directory chain
// stays as created.
#ifndef VKSUTILS_FOUNDATION_OSDEP_PATH_H
#define VKSUTILS_FOUNDATION_OSDEP_PATH_H

#include "foundation/osdep/timestamp128.h"
#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path {

// --- Text only --------------------------------------------------------------

// The rule above.  A null pointer is relative.
bool isAbsolute(const WCHAR* path);
bool isAbsolute(const char* path);
inline bool isAbsolute(const WideString& path) { return isAbsolute(path.c_str()); }

// The tail when it is absolute or the base is empty; otherwise base + tail,
// with one "/" between them unless the base ends with one.  Nothing else is
// normalised: doubled separators inside either part stay.
WideString join(const WideString& base, const WideString& tail);
NarrowString join(const NarrowString& base, const NarrowString& tail);

// The text after the last "/": the whole path when it holds none, empty when
// it ends with "/".
WideString fileName(const WideString& path);

// The directory part: /a/b gives /a, /a/b/ gives /a/b, /a gives /, a gives
// the empty path, host:/a gives host:, and a path of nothing but "/" (or the
// empty path) comes back as it is.
WideString parent(const WideString& path);

// Appends "/" unless the path already ends with one.  An empty path raises
// InvalidArgument.
void addTrailingSlash(WideString& path);

// Resolves "." and ".." components: /a/./b/../c gives /a/c, /a/./b/ gives
// /a/b/, host:/x/../y gives host:/y.  A relative path, a path that climbs
// above its root (/..) and a path with a "..." component give the empty
// path; a path without any "." comes back unchanged, doubled separators
// included.
WideString normalize(const WideString& path);

// Whether the whole name matches the whole pattern, byte by byte and
// case-sensitively: "*" matches any run of characters (none included), "?"
// exactly one, every other character itself.  No classes, no escapes.  A
// null pointer is the empty text.  The time taken grows with the length of
// the name times the number of 64-character blocks of the pattern, never
// exponentially, whatever the pattern.
bool matchWildcard(const char* pattern, const char* name);

// --- The file system --------------------------------------------------------

// True only for an absolute path that the system can stat and that names a
// directory; a relative path gives false.
bool isDirectory(const WCHAR* path);
bool isDirectory(const WideString& path);

// True when the system can stat the path and it names a regular file.  A
// relative path raises InvalidArgument.
bool isFile(const WideString& path);

// One mkdir.  When it fails, ENOENT (a missing parent) raises AccessDenied
// ("Access denied: " and the path); EEXIST, and every other reason, raise
// ObjectAlreadyExists.  A null path raises InvalidArgument.
void makeDirectory(const WCHAR* path);
void makeDirectory(const WideString& path);

// Creates every missing directory up to the last "/": the last component is
// taken for a file name, so /c/a/b/file creates /c, /c/a and /c/a/b as
// needed, and a path ending in "/" has all its components created.  A null
// or relative path raises InvalidArgument; makeDirectory's errors pass
// through.
void makeDirectories(const WCHAR* path);
void makeDirectories(const WideString& path);

// Not a directory (a relative path included): NonexistentException; rmdir
// fails: AccessDenied ("Access denied: " and the path).
void removeDirectory(const WCHAR* path);
void removeDirectory(const WideString& path);

// A relative path raises InvalidArgument; a failing unlink PosixError.
void removeFile(const WideString& path);

// Copies a file's bytes.  Both paths must be absolute (else
// InvalidArgument).  The source is opened first (its failure is the
// PosixError of BinaryFile); an existing regular file as destination raises
// FileAlreadyExists unless overwrite is set, in which case it is truncated
// first.  A failing read raises FileReadFailed, a short write
// FileWriteFailed.  With overwrite set, copying a file onto itself (the same
// file under any name) leaves it as it is instead of truncating it.
void copyFile(const WideString& source, const WideString& destination, bool overwrite);

// Moves (renames) a file.  Both paths must be absolute (else
// InvalidArgument).  An existing regular file as destination is replaced in
// one step; a failing rename raises PosixError and leaves the destination as
// it was.
void moveFile(const WideString& source, const WideString& destination);

// The modification time: the whole seconds of the file's time with a zero
// fraction, or the no-time value when the path cannot be stat'ed.
Timestamp128 lastWriteTime(const WideString& path);

// Lists the entries of a directory whose names match a pattern, as full
// paths (directory + "/" + name) in the order the directory gives them:
// /c/zq-rt/system/*.vkr lists /c/zq-rt/system/a.vkr.  The directory is the
// text before the later of the last "/" and the last "\"; a pattern with
// neither lists the working directory as ./name.  A pattern that ends with a
// separator, and a directory that cannot be opened, give the empty list.
// The entries "." and ".." are names like any other.
Vector<WideString> findFiles(const WideString& pattern);

// An entry of a listing with what one stat of it told, made as it was
// listed: its modification time as lastWriteTime gives it (the no-time value
// when the stat failed) and whether it is a regular file.
struct ListedFile {
    WideString path;
    Timestamp128 lastWrite;
    bool isFile;
};

// The entries of findFiles, each stat'ed once relative to the listed
// directory.  complete is false when the directory could not be opened or a
// read of it failed: the entries then do not say which names are absent.
struct FileListing {
    Vector<ListedFile> files;
    bool complete;
};
FileListing listFiles(const WideString& pattern);

// --- The working directory of the calling task ------------------------------

// The working directory as a path of the board.  It must fit the board's
// 1024-byte buffer (terminator included), else PosixError with ERANGE; a
// working directory the board cannot name (one outside the root of its disk
// on this host) raises PosixError with ENOENT, so that no host path ever
// comes back; any other failure raises PosixError for errno.
WideString currentDirectory();

// Makes the path (joined to the working directory when relative) the working
// directory and answers the previous one.  A target that is not a directory
// raises PosixError with ENOENT, a failing chdir PosixError for errno.
WideString changeDirectory(const WideString& path);

// "." gives the working directory, an absolute path comes back unchanged,
// any other path is joined to the working directory.
WideString absolute(const WideString& path);

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_PATH_H
