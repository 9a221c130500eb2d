// The path operations that look at, create, copy and remove files and
// directories.  Every call reaches the system through the platform's file
// calls, so absolute paths land under the root of the board's disk.

#include <errno.h>
#include <stdint.h>
#include <sys/stat.h>
#include <time.h>

#include "foundation/exception.h"
#include "foundation/osdep/binary_file.h"
#include "foundation/osdep/file_time.h"
#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "foundation/osdep/path_system_text.h"
#include "zqrt/zqrt_fs.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path {

namespace {

using path_detail::systemText;
using path_detail::toSystemText;

// Directories are made with every permission the process's umask allows,
// as mkdir(1) makes them.
constexpr mode_t k_DirectoryMode = 0777;
constexpr uint32_t k_CopyBlock = 4096;

bool statPath(const WideString& path, struct stat& info) {
    NarrowString text;
    return toSystemText(path, text) && zqrtStat(text.c_str(), &info) == 0;
}

void requireAbsolute(const WideString& path) {
    if (!isAbsolute(path)) VYN_RAISE(exception::InvalidArgument);
}

const WCHAR* requirePointer(const WCHAR* path) {
    if (path == nullptr) VYN_RAISE(exception::InvalidArgument);
    return path;
}

}  // namespace

bool isDirectory(const WCHAR* path) { return path != nullptr && isDirectory(WideString(path)); }

bool isDirectory(const WideString& path) {
    struct stat info;
    return isAbsolute(path) && statPath(path, info) && S_ISDIR(info.st_mode);
}

bool isFile(const WideString& path) {
    requireAbsolute(path);
    struct stat info;
    return statPath(path, info) && S_ISREG(info.st_mode);
}

void makeDirectory(const WCHAR* path) { makeDirectory(WideString(requirePointer(path))); }

void makeDirectory(const WideString& path) {
    const NarrowString text = systemText(path);
    if (zqrtMkdir(text.c_str(), k_DirectoryMode) == 0) return;
    // A missing parent is reported as a refusal; everything else, whatever
    // the reason, as something being in the way.
    if (errno == ENOENT) VYN_RAISE(exception::AccessDenied, path);
    VYN_RAISE(exception::ObjectAlreadyExists);
}

void makeDirectories(const WCHAR* path) { makeDirectories(WideString(requirePointer(path))); }

// Each prefix that ends just before a "/" (after the first one) is made when
// it is not a directory yet, from the outermost in; the text after the last
// "/" is a file name and is left alone.  A device prefix is no directory:
// host:/a/b makes only host:/a.
void makeDirectories(const WideString& path) {
    requireAbsolute(path);
    const uint32_t last = path.rfind(u'/');
    if (last == WideString::npos) VYN_RAISE(exception::InvalidArgument);
    const WideString directories(path, 0, last + 1);
    for (uint32_t slash = directories.find(u'/'); slash != WideString::npos;) {
        const uint32_t next = directories.find(u'/', slash + 1);
        const WideString prefix(directories, 0, next);  // npos: to the end
        if (!isDirectory(prefix)) makeDirectory(prefix);
        slash = next;
    }
}

void removeDirectory(const WCHAR* path) { removeDirectory(WideString(requirePointer(path))); }

void removeDirectory(const WideString& path) {
    if (!isDirectory(path)) VYN_RAISE(exception::NonexistentException);
    const NarrowString text = systemText(path);
    if (zqrtRmdir(text.c_str()) != 0) VYN_RAISE(exception::AccessDenied, path);
}

void removeFile(const WideString& path) {
    requireAbsolute(path);
    const NarrowString text = systemText(path);
    if (zqrtUnlink(text.c_str()) != 0) throw PosixError();
}

// Both descriptors are closed by their BinaryFile on every way out.  The
// destination is looked at once, before it is opened: that answers whether
// it is an existing file and whether it is the source itself under another
// name, which opening it with truncation would empty.
void copyFile(const WideString& source, const WideString& destination, bool overwrite) {
    requireAbsolute(source);
    requireAbsolute(destination);
    BinaryFile in(source, BinaryFile::Read);

    struct stat target;
    const bool exists = statPath(destination, target) && S_ISREG(target.st_mode);
    if (exists && !overwrite) VYN_RAISE(exception::FileAlreadyExists);
    if (exists) {
        struct stat from;
        if (zqrtStat(systemText(source).c_str(), &from) == 0 && from.st_dev == target.st_dev &&
            from.st_ino == target.st_ino) {
            return;
        }
    }

    uint32_t mode = BinaryFile::Create | BinaryFile::ReadWrite;
    if (overwrite) mode |= BinaryFile::Truncate;
    BinaryFile out(destination, mode);
    unsigned char block[k_CopyBlock];
    for (;;) {
        const int32_t got = in.read(block, sizeof block);
        if (got == 0) return;
        if (got < 0) VYN_RAISE(exception::FileReadFailed);
        if (out.write(block, static_cast<uint32_t>(got)) != got) {
            VYN_RAISE(exception::FileWriteFailed);
        }
    }
}

// rename replaces an existing destination in one step, so the destination
// is never removed first: a move that fails leaves it as it was.
void moveFile(const WideString& source, const WideString& destination) {
    requireAbsolute(source);
    requireAbsolute(destination);
    const NarrowString from = systemText(source);
    const NarrowString to = systemText(destination);
    if (zqrtRename(from.c_str(), to.c_str()) != 0) throw PosixError();
}

Timestamp128 lastWriteTime(const WideString& path) {
    struct stat info;
    if (!statPath(path, info)) return Timestamp128::noTime();
    return path_detail::modificationTime(info);
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
