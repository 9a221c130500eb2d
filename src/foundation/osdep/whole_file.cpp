// Whole-file reading and replacement through the platform's file calls.

#include "foundation/osdep/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/osdep/file_owner.h"
#include "foundation/osdep/file_replacement.h"
#include "foundation/osdep/open_regular.h"
#include "foundation/osdep/path_parts.h"
#include "foundation/trace_sink.h"
#include "zqrt/zqrt_fs.h"

namespace {

// What a file that grows while it is read is read on by.
constexpr size_t k_ReadChunk = 4096;

}  // namespace

bool writeAllBytes(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = zqrtWrite(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

FileRead readWholeFileBytes(const char* path, std::string& bytes) {
    bytes.clear();
    int fd;
    struct stat status;
    const FileRead opened = openRegularFile(path, &fd, &status);
    if (opened != FileRead::Read) return opened;
    // The room is the size the open descriptor told, and one byte more: a
    // read of a regular file answers fewer bytes than asked only at its end,
    // so a read that fills the told size and leaves the spare byte has met
    // the end, and a file read in one call needs no second read to learn it.
    // A file that grew since fills the spare byte and is read on to its end.
    const size_t told = static_cast<size_t>(status.st_size);
    size_t have = 0;
    FileRead result = FileRead::Read;
    try {
        bytes.resize(told + 1);
        for (;;) {
            if (have == bytes.size()) bytes.resize(have + k_ReadChunk);
            const ssize_t got = zqrtRead(fd, &bytes[have], bytes.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = FileRead::Failed;
                break;
            }
            if (got == 0) break;
            have += static_cast<size_t>(got);
            if (have == told && have < bytes.size()) break;
        }
    } catch (...) {
        zqrtClose(fd);
        throw;
    }
    zqrtClose(fd);
    bytes.resize(have);
    return result;
}

namespace {

// Writes the bytes of a replacement.
struct Bytes {
    const char* data;
    size_t size;
};

bool writeBytes(int fd, void* context) {
    const Bytes* bytes = static_cast<const Bytes*>(context);
    return writeAllBytes(fd, bytes->data, bytes->size);
}

// The new file is what given says, or else what the file it replaces was,
// or a new file of its directory; a file whose bits or owner could not be
// set is not used.
bool replaceFile(const char* path, const char* bytes, size_t size, const NewFileAttributes* given) {
    PathParts parts;
    if (!splitPathParts(path, &parts)) return false;
    struct stat old;
    const bool replacing = zqrtStat(path, &old) == 0;
    if (replacing && (!S_ISREG(old.st_mode) || zqrtAccess(path, W_OK) != 0)) return false;

    NewFileAttributes wanted;
    if (given != nullptr) {
        wanted = *given;
    } else if (replacing) {
        wanted.setsMode = true;
        wanted.mode = old.st_mode;
        wanted.owner = ownerOf(old);
    } else {
        wanted.owner = ownerOfNewFile(path);
    }

    Bytes content = {bytes, size};
    bool synced = false;
    if (replaceThroughTemporaryFile(path, parts, wanted, writeBytes, &content, nullptr, &synced) !=
        ReplaceFailure::None) {
        return false;
    }
    if (!synced) {
        // The file is replaced; only its survival of a power cut is in doubt.
        VKS_SINK_TRACE(TRACE_WARNING,
                       "Warning: could not sync the directory of a saved settings file");
    }
    return true;
}

}  // namespace

bool replaceFileWith(const char* path, const char* bytes, size_t size) {
    return replaceFile(path, bytes, size, nullptr);
}

bool replaceFileAs(const char* path, const char* bytes, size_t size, mode_t mode,
                   const FileOwner& owner) {
    NewFileAttributes given;
    given.setsMode = true;
    given.mode = mode;
    given.owner = owner;
    return replaceFile(path, bytes, size, &given);
}
