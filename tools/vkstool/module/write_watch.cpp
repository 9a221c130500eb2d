#include "write_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string.h>

#include <map>
#include <mutex>

#include "zqrt/zqrt_host.h"

namespace vkstool {

namespace {

std::mutex s_lock;
std::map<int, std::string> s_openFiles;
WriteRefusal s_last;

std::string pathOf(int fd) {
    const auto found = s_openFiles.find(fd);
    return found == s_openFiles.end() ? std::string() : found->second;
}

bool is(const zqrtFileCall& call, const char* name) { return strcmp(call.call, name) == 0; }

// The refusal a call's answer tells, if any, with the file it concerned.
// The caller holds the lock.
bool refusalOf(const zqrtFileCall& call, std::string& path) {
    if (is(call, "open")) {
        // A temporary name already taken is tried again, not refused.
        if (!(call.flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) || call.error == EEXIST)
            return false;
        path = call.path;
        return true;
    }
    // A short write is how a full disk first shows; the next write answers
    // ENOSPC, which is the reason kept.  Root gives each file it saves to
    // the owner of the file it replaces; a file system that refuses is why
    // the save failed.
    if (is(call, "write") || is(call, "fsync") || is(call, "fchown")) {
        path = pathOf(call.fd);
        return true;
    }
    if (is(call, "rename")) {
        path = call.toPath;
        return true;
    }
    // Only a refused write access is a refusal; a missing file is a question.
    if (is(call, "access")) {
        if ((call.flags & W_OK) == 0 || call.error == ENOENT) return false;
        path = call.path;
        return true;
    }
    return false;
}

void watch(const zqrtFileCall* call, void*) {
    std::lock_guard<std::mutex> guard(s_lock);
    if (is(*call, "open") && !call->failed &&
        (call->flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)))
        s_openFiles[call->fd] = call->path;
    if (is(*call, "close")) s_openFiles.erase(call->fd);
    std::string path;
    if (call->failed && refusalOf(*call, path))
        s_last = WriteRefusal{call->call, path, call->error};
}

}  // namespace

void watchWrites() { zqrtAddFileCallObserver(&watch, nullptr); }

WriteRefusal lastRefusal() {
    std::lock_guard<std::mutex> guard(s_lock);
    return s_last;
}

void forgetRefusals() {
    std::lock_guard<std::mutex> guard(s_lock);
    s_last = WriteRefusal{};
}

}  // namespace vkstool
