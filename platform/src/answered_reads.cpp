// Files whose reads a host program answers for its own process: each open
// for reading gets a fresh regular file of the stand-in's with the bytes the
// program gave, so the module reads them as it reads any file, and the file
// on the disk stays as it is.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "host_hooks.h"
#include "zqrt/zqrt_fs.h"

namespace {

struct AnsweredFile {
    std::string hostPath;
    std::string contents;
};

std::mutex s_answersLock;
AnsweredFile s_answers[ZQRT_ANSWERED_FILES];
std::atomic<bool> s_anyAnswer{false};

AnsweredFile* findLocked(const char* hostPath) {
    for (AnsweredFile& answer : s_answers) {
        if (!answer.hostPath.empty() && answer.hostPath == hostPath) return &answer;
    }
    return nullptr;
}

void noteAnyLocked() {
    bool any = false;
    for (const AnsweredFile& answer : s_answers) any = any || !answer.hostPath.empty();
    s_anyAnswer.store(any, std::memory_order_release);
}

// An unnamed file holding the answer, at its start; null with errno when
// none can be made.
FILE* answerStream(const char* hostPath, bool* answered) {
    *answered = false;
    if (!s_anyAnswer.load(std::memory_order_acquire)) return nullptr;
    std::string contents;
    {
        std::lock_guard<std::mutex> hold(s_answersLock);
        const AnsweredFile* answer = findLocked(hostPath);
        if (answer == nullptr) return nullptr;
        contents = answer->contents;
    }
    *answered = true;
    FILE* stream = tmpfile();
    if (stream == nullptr) return nullptr;
    if (fwrite(contents.data(), 1, contents.size(), stream) != contents.size() ||
        fflush(stream) != 0 || fseek(stream, 0, SEEK_SET) != 0) {
        const int cause = errno;
        fclose(stream);
        errno = cause;
        return nullptr;
    }
    return stream;
}

}  // namespace

bool zqrtAnsweredOpen(const char* hostPath, int flags, int* fd) {
    bool answered = false;
    FILE* stream = answerStream(hostPath, &answered);
    if (!answered) return false;
    *fd = -1;
    if (stream == nullptr) return true;
    *fd = fcntl(fileno(stream), (flags & O_CLOEXEC) ? F_DUPFD_CLOEXEC : F_DUPFD, 0);
    const int cause = errno;
    fclose(stream);
    if (*fd >= 0 && lseek(*fd, 0, SEEK_SET) != 0) {
        close(*fd);
        *fd = -1;
    }
    errno = cause;
    return true;
}

bool zqrtAnsweredFopen(const char* hostPath, FILE** stream) {
    bool answered = false;
    *stream = answerStream(hostPath, &answered);
    return answered;
}

extern "C" int zqrtAnswerReads(const char* targetPath, const void* contents, size_t length) {
    if (targetPath == nullptr) {
        errno = EINVAL;
        return -1;
    }
    char hostPath[ZQRT_HOST_PATH_MAX];
    if (zqrtHostPath(targetPath, hostPath, sizeof hostPath) != 0) return -1;
    try {
        std::lock_guard<std::mutex> hold(s_answersLock);
        AnsweredFile* answer = findLocked(hostPath);
        if (contents == nullptr) {
            if (answer != nullptr) *answer = AnsweredFile{};
            noteAnyLocked();
            return 0;
        }
        if (answer == nullptr) {
            for (AnsweredFile& free : s_answers) {
                if (free.hostPath.empty()) {
                    answer = &free;
                    break;
                }
            }
        }
        if (answer == nullptr) {
            errno = ENOSPC;
            return -1;
        }
        answer->contents.assign(static_cast<const char*>(contents), length);
        answer->hostPath = hostPath;
        noteAnyLocked();
        return 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}
