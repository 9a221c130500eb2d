/*
 * Hands out a descriptor only after the status taken from it shows a regular file. The quiet open
 * does this work; the tracing one adds a warning to its NotRegular answer, and the bounded reader
 * uses the quiet one and closes the descriptor itself.
 */
#include "foundation/osdep/open_regular.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>

#include "foundation/trace_sink.h"
#include "zqrt/zqrt_fs.h"

namespace {

void traceNotRegular(const char* path) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Warning: %s is not a regular file (a directory, FIFO or device); it is not read",
             path);
    VKS_SINK_TRACE(TRACE_WARNING, message);
}

}  // namespace

FileRead openRegularFile(const char* path, int* fd, struct stat* status) {
    const FileRead opened = openRegularFileQuietly(path, fd, status);
    if (opened == FileRead::NotRegular) traceNotRegular(path);
    return opened;
}

FileRead openRegularFileQuietly(const char* path, int* fd, struct stat* status) {
    *fd = -1;
    const int opened = zqrtOpen(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    // *status is filled before the kind is checked, so a NotRegular answer leaves it written
    // although *fd stays -1.
    if (zqrtFstat(opened, status) != 0) {
        zqrtClose(opened);
        return FileRead::Failed;
    }
    if (!S_ISREG(status->st_mode)) {
        zqrtClose(opened);
        return FileRead::NotRegular;
    }
    *fd = opened;
    return FileRead::Read;
}

long readRegularFileStart(const char* path, char* buffer, size_t capacity) {
    int fd = -1;
    struct stat status;
    if (openRegularFileQuietly(path, &fd, &status) != FileRead::Read) return -1;
    size_t length = 0;
    // With capacity 100 and a 60-byte file, a first read of 60 leaves room for 40; the next read
    // gets 0 and ends the loop at 60. No terminating zero is added, so the caller must go by the
    // returned length.
    while (length < capacity) {
        const ssize_t got = zqrtRead(fd, buffer + length, capacity - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<size_t>(got);
    }
    zqrtClose(fd);
    return static_cast<long>(length);
}
