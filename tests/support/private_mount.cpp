/*
 * Works through unshare, mount and writes to /proc, and answers false on failure instead of
 * throwing. enterPrivateMountNamespace has to succeed first, since the two mount helpers need the
 * root rights it gains in the new namespaces. The two filling helpers write until the kernel
 * reports ENOSPC, which a small tmpfs reaches soon.
 */
#include "support/private_mount.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vks_test {

namespace {

bool writeProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

}  // namespace

bool enterPrivateMountNamespace() {
    // Read before unshare: inside the new user namespace both calls give the overflow id until the
    // maps are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The kernel lets an unprivileged process write gid_map only once setgroups is denied, so this
    // has to come before it.
    writeProcFile("/proc/self/setgroups", "deny");
    if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")) return false;
    if (!writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountReadOnly(const std::string& directory) {
    // A new bind mount ignores MS_RDONLY, so the flag needs a second call that remounts the bind.
    return mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           mount(nullptr, directory.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
}

bool mountTmpfs(const std::string& directory, const char* options) {
    return mount("tmpfs", directory.c_str(), "tmpfs", 0, options) == 0;
}

bool useAllInodes(const std::string& prefix) {
    for (unsigned n = 0;; ++n) {
        const int fd = open((prefix + std::to_string(n)).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return errno == ENOSPC;
        close(fd);
    }
}

bool fillFileSystem(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    char block[4096] = {};
    for (;;) {
        const ssize_t n = write(fd, block, sizeof block);
        if (n > 0) continue;
        if (n < 0 && errno != ENOSPC) break;
        // Less than a block is left: take it byte by byte.
        while (write(fd, block, 1) == 1) {
        }
        break;
    }
    close(fd);
    return errno == ENOSPC;
}

}  // namespace vks_test
