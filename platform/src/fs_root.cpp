// The mapping of target paths onto the host: the one place that knows where
// the board's disk is mounted.

#include "zqrt/zqrt_fs.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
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

// A host path being built in the caller's buffer.  The mapping allocates
// nothing: it runs inside every file call, and a file call answers ENOMEM or
// ENAMETOOLONG like the POSIX call it stands for, never by raising.
struct PathBuilder {
    char* out;
    size_t size;
    size_t length = 0;
    bool fits = true;

    void append(const char* text, size_t count) {
        if (!fits || count >= size - length) {
            fits = false;
            return;
        }
        memcpy(out + length, text, count);
        length += count;
        out[length] = '\0';
    }
};

// Appends the components of an absolute path, resolving "." and ".."
// lexically; ".." at the top stays at the top (at base), as it does on the
// board.
void appendResolved(const char* path, PathBuilder& builder) {
    const size_t base = builder.length;
    const char* p = path;
    while (*p) {
        while (*p == '/') ++p;
        const char* start = p;
        while (*p && *p != '/') ++p;
        const size_t length = static_cast<size_t>(p - start);
        if (length == 0 || (length == 1 && start[0] == '.')) continue;
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            size_t cut = builder.length;
            while (cut > base && builder.out[cut - 1] != '/') --cut;
            builder.length = cut > base ? cut - 1 : base;
            builder.out[builder.length] = '\0';
            continue;
        }
        builder.append("/", 1);
        builder.append(start, length);
    }
    if (builder.length == base) builder.append("/", 1);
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
    PathBuilder builder{out, size};
    out[0] = '\0';
    {
        std::lock_guard<std::mutex> hold(s_rootLock);
        loadRootLocked();
        if (targetPath[0] == '/' && !s_root.empty() && s_root != "/") {
            builder.append(s_root.data(), s_root.size());
            appendResolved(targetPath, builder);
        } else {
            builder.append(targetPath, strlen(targetPath));
        }
    }
    if (!builder.fits) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return -1;
    }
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
