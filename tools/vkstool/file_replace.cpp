/*
 * Writes a file by way of a temporary neighbour and reads a file whole, raising ToolFailure with
 * the system's reason. The order in replaceFile matters: the bytes and the mode are flushed to
 * disk before the rename, so the target's name never leads to half-written content.
 */
#include "file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "failure.h"

namespace vkstool {

namespace {

// Reads errno, so it must run before any cleanup call that could change it.
std::string reason(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + strerror(errno);
}

// write may take only part of the bytes; done marks where the next call resumes.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

void replaceFile(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    mode_t mode = 0644;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        // O_EXCL refuses a name already in use, and the loop then tries the next number.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw ToolFailure(reason("create a file beside", path));

    // The umask may have narrowed the mode given to open; fchmod sets it exactly.
    const bool written = writeAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const int savedErrno = errno;
    if (close(fd) != 0 || !written) {
        errno = written ? errno : savedErrno;
        const std::string message = reason("write", path);
        unlink(temporary.c_str());
        throw ToolFailure(message);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string message = reason("replace", path);
        unlink(temporary.c_str());
        throw ToolFailure(message);
    }
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        // Flushes the directory entry changed by the rename; a failure here is not reported.
        fsync(directoryFd);
        close(directoryFd);
    }
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolFailure(reason("read", path));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw ToolFailure(reason("read", path));
    return bytes.str();
}

}  // namespace vkstool
