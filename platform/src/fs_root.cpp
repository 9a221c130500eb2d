// The mapping of target paths onto the host: the one place that knows where
// the board's disk is mounted.

#include "zqrt/zqrt_fs.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <new>
#include <string>

namespace {

// s_rootLock guards s_root and s_rootKnown.  The root changes only when a
// test sets it, but every file call reads it, possibly on several threads.
std::mutex s_rootLock;
std::string s_root;
bool s_rootKnown = false;

void loadRootLocked() {
    if (s_rootKnown) return;
    const char* fromEnvironment = getenv("ZQRT_ROOT");
    s_root = fromEnvironment ? fromEnvironment : "";
    while (s_root.size() > 1 && s_root.back() == '/') s_root.pop_back();
    s_rootKnown = true;
}

// Appends the components of an absolute path to out, resolving "." and ".."
// lexically; ".." at the top stays at the top, as it does on the board.
void appendResolved(const char* path, std::string& out) {
    const size_t base = out.size();
    const char* p = path;
    while (*p) {
        while (*p == '/') ++p;
        const char* start = p;
        while (*p && *p != '/') ++p;
        const size_t length = static_cast<size_t>(p - start);
        if (length == 0 || (length == 1 && start[0] == '.')) continue;
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            const size_t slash = out.rfind('/');
            out.resize(slash == std::string::npos || slash < base ? base : slash);
            continue;
        }
        out.push_back('/');
        out.append(start, length);
    }
    if (out.size() == base) out.push_back('/');
}

}  // namespace

extern "C" void zqrtSetRoot(const char* hostDirectory) {
    std::lock_guard<std::mutex> hold(s_rootLock);
    if (hostDirectory == nullptr) {
        s_rootKnown = false;
        loadRootLocked();
        return;
    }
    s_root = hostDirectory;
    while (s_root.size() > 1 && s_root.back() == '/') s_root.pop_back();
    s_rootKnown = true;
}

extern "C" const char* zqrtRoot(void) {
    std::lock_guard<std::mutex> hold(s_rootLock);
    loadRootLocked();
    return s_root.c_str();
}

extern "C" int zqrtHostPath(const char* targetPath, char* out, size_t size) {
    if (targetPath == nullptr || out == nullptr || size == 0) {
        errno = EINVAL;
        return -1;
    }
    // The module's C code calls through here, so a host path that cannot be
    // built for want of memory is a failing call, never an exception.
    std::string host;
    try {
        std::lock_guard<std::mutex> hold(s_rootLock);
        loadRootLocked();
        if (targetPath[0] == '/' && !s_root.empty() && s_root != "/") {
            host = s_root;
            appendResolved(targetPath, host);
        } else {
            host = targetPath;
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
    if (host.size() >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(out, host.c_str(), host.size() + 1);
    return 0;
}

// Strips the root from a host working directory in place; answers the text.
extern "C" char* zqrtStripRoot(char* hostPath) {
    std::lock_guard<std::mutex> hold(s_rootLock);
    loadRootLocked();
    const size_t rootLength = s_root.size();
    if (rootLength == 0 || s_root == "/") return hostPath;
    if (strncmp(hostPath, s_root.c_str(), rootLength) != 0) return hostPath;
    const char next = hostPath[rootLength];
    if (next == '\0') {
        hostPath[0] = '/';
        hostPath[1] = '\0';
    } else if (next == '/') {
        memmove(hostPath, hostPath + rootLength, strlen(hostPath + rootLength) + 1);
    }
    return hostPath;
}
