// Writing a document to a file.  The file is replaced, never rewritten in
// place, as every save here replaces one (foundation/osdep/file_replacement.h):
// the new content goes to a temporary file of the same directory, created
// exclusively, is written, flushed and synced to stable storage, and is then
// renamed over the target in one step; the directory is synced so that the
// rename survives a power cut.  Whatever fails, and wherever the
// system stops, the target holds either its old content or the new one, and
// no temporary file is left behind by a failure.
//
// Both settings of the handle's temporary-file option replace the file this
// way.  The new file keeps the old one's permission bits and, when root
// writes it, its owner and group.  With the option set, the target is first
// probed (it must be writable, or creatable when missing), as callers of
// that setting expect.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/osdep/file_owner.h"
#include "foundation/osdep/file_replacement.h"
#include "foundation/trace_sink.h"
#include "ini/document/ini_document.h"
#include "ini/document/ini_file_sink.h"
#include "ini/document/ini_file_state.h"
#include "foundation/osdep/path_parts.h"
#include "ini/document/ini_writer.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr char k_ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr mode_t k_NewFileMode = 0666;  // less the umask, as for any new file

// Whether the target can be written: opened for update when it exists,
// created (and removed again) when it does not.
int32_t probeTarget(const char* path) {
    struct stat status;
    if (zqrtStat(path, &status) != 0) {
        const int fd = zqrtOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, k_NewFileMode);
        if (fd >= 0) {
            zqrtClose(fd);
            return zqrtUnlink(path) == 0 ? 0 : IniErrIO;
        }
        if (errno != EEXIST) return IniErrAccess;
        // It appeared meanwhile: probe it as an existing file.
    }
    const int fd = zqrtOpen(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return IniErrAccess;
    zqrtClose(fd);
    return 0;
}

// A document being written, and the result code of its writing.
struct DocumentContent {
    const IniHandle* handle;
    int32_t result;
};

// Writes the whole file to fd; the replacement syncs it.
bool writeContent(int fd, void* context) {
    DocumentContent* content = static_cast<DocumentContent*>(context);
    IniFileSink* sink = iniFileSinkNew(fd);
    if (sink == nullptr) {
        content->result = IniErrNoMemory;
        return false;
    }
    const IniHandle* handle = content->handle;
    int32_t result = 0;
    if (handle->writeByteOrderMark) result = iniFileSinkWrite(sink, k_ByteOrderMark, 3);
    if (result == 0) result = iniWriteLines(handle, iniFileSinkLine, sink);
    if (result == 0) result = iniFileSinkFlush(sink);
    iniFileSinkDispose(sink);
    content->result = result;
    return result == 0;
}

// The result code of a replacement that stopped at a step.
int32_t resultOf(ReplaceFailure failure, const IniHandle* handle, const DocumentContent& content) {
    switch (failure) {
        case ReplaceFailure::None:
            return 0;
        case ReplaceFailure::NoFreeName:
            // In place, any failure to create the output file is IniErrOpenWrite.
            return handle->useTemporaryFile ? IniErrNoTempName : IniErrOpenWrite;
        case ReplaceFailure::CannotCreate:
            return IniErrOpenWrite;
        case ReplaceFailure::Owner:
            return IniErrAccess;
        case ReplaceFailure::Write:
            // The content's own failure, or the sync's.
            return content.result != 0 ? content.result : IniErrWrite;
        case ReplaceFailure::Mode:
        case ReplaceFailure::Close:
            return IniErrWrite;
        case ReplaceFailure::Rename:
            return IniErrInvalid;
    }
    return IniErrWrite;
}

int32_t writeToStandardOutput(const IniHandle* handle) {
    const int32_t result = IniWrite(handle, IniFileOutputFunc, stdout);
    if (zqrtFflush(stdout) != 0 && result == 0) return IniErrWrite;
    return result;
}

}  // namespace

int32_t IniWriteFile(IniHandle* handle, const char* path) {
    if (handle == nullptr) return IniErrInvalid;
    // Standard output leaves the remembered file as it was.
    if (path == nullptr) return writeToStandardOutput(handle);
    PathParts parts;
    if (strlen(path) > k_IniMaxPath || !splitPathParts(path, &parts)) return IniErrOpenWrite;

    if (handle->useTemporaryFile) {
        const int32_t probed = probeTarget(path);
        if (probed < 0) return probed;
    } else if (zqrtAccess(path, F_OK) == 0 && zqrtAccess(path, W_OK) != 0) {
        // Rewriting in place has always refused a target it may not write;
        // replacing the file must not quietly lift that protection.
        return IniErrOpenWrite;
    }
    // Only a regular file hands its bits on: a target that is a symlink to
    // a device would otherwise make the new file as open as /dev/null.
    struct stat old;
    const bool replacing = zqrtStat(path, &old) == 0 && S_ISREG(old.st_mode);

    // Saved by root, the new file belongs to whoever the old one belonged
    // to (a new one to the owner of its directory), or it is not used: the
    // file's user must never find it taken away.  It keeps the old one's
    // permission bits; where the file system cannot set them, the file is
    // still written.
    NewFileAttributes attributes;
    attributes.owner = replacing ? ownerOf(old) : ownerOfNewFile(path);
    attributes.setsMode = replacing;
    attributes.mode = replacing ? old.st_mode : 0;
    attributes.modeRequired = false;
    DocumentContent content = {handle, 0};
    time_t writtenTime = 0;
    bool synced = false;
    const ReplaceFailure failure = replaceThroughTemporaryFile(
        path, parts, attributes, writeContent, &content, &writtenTime, &synced);
    if (failure != ReplaceFailure::None) return resultOf(failure, handle, content);
    if (!synced) {
        // The file is replaced; only its survival of a power cut is in doubt.
        VKS_SINK_TRACE(TRACE_WARNING, "Warning: could not sync the directory of a saved INI file");
    }
    iniRememberFile(handle, path, writtenTime);
    return 0;
}
