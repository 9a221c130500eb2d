#include "root_children.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vkstool {

namespace {

// A child on its way: its process and the unnamed files its streams go to.
struct Started {
    pid_t pid = -1;
    FILE* out = nullptr;
    FILE* err = nullptr;
};

std::string contents(FILE* file) {
    std::string text;
    if (file == nullptr) return text;
    std::fflush(file);
    std::rewind(file);
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    return text;
}

Started start(const std::string& root, const RootWork& work) {
    Started child;
    child.out = std::tmpfile();
    child.err = std::tmpfile();
    if (child.out == nullptr || child.err == nullptr) return child;
    // Nothing buffered in the parent may be written twice.
    std::fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        int status = 1;
        if (dup2(fileno(child.out), STDOUT_FILENO) >= 0 &&
            dup2(fileno(child.err), STDERR_FILENO) >= 0) {
            try {
                status = work(root);
            } catch (...) {
                status = 1;
            }
        }
        std::fflush(nullptr);
        // No destructors of the parent's objects, no atexit handlers of its own.
        _exit(status);
    }
    return child;
}

RootRun finish(const std::string& root, Started& child) {
    RootRun run;
    run.root = root;
    if (child.pid < 0) {
        run.err = std::string("vkstool: error: no process could be started for the root (") +
                  std::strerror(errno) + ")\n";
    } else {
        int status = 0;
        pid_t ended = -1;
        do {
            ended = waitpid(child.pid, &status, 0);
        } while (ended < 0 && errno == EINTR);
        if (ended == child.pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        } else if (ended == child.pid && WIFSIGNALED(status)) {
            run.signal = WTERMSIG(status);
        }
        run.out = contents(child.out);
        run.err = contents(child.err);
    }
    if (child.out != nullptr) std::fclose(child.out);
    if (child.err != nullptr) std::fclose(child.err);
    return run;
}

}  // namespace

std::vector<RootRun> runPerRoot(const std::vector<std::string>& roots, const RootWork& work,
                                unsigned parallel) {
    if (parallel == 0) parallel = 1;
    std::vector<RootRun> runs;
    runs.reserve(roots.size());
    for (size_t first = 0; first < roots.size(); first += parallel) {
        std::vector<Started> batch;
        for (size_t index = first; index < roots.size() && index < first + parallel; ++index)
            batch.push_back(start(roots[index], work));
        for (size_t offset = 0; offset < batch.size(); ++offset)
            runs.push_back(finish(roots[first + offset], batch[offset]));
    }
    return runs;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace vkstool
