#include "tool_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "support/child_process.h"

extern char** environ;

namespace vks_test {

namespace {

// Splits the emulator command at '|' and drops empty pieces, so "a||b" gives "a" and "b". With no
// words at all, the tool itself becomes argv[0].
std::vector<std::string> emulatorWords() {
    std::vector<std::string> words;
    std::istringstream list(VKS_TOOL_EMULATOR);
    std::string word;
    while (std::getline(list, word, '|')) {
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

std::vector<std::string> environment(const std::string& zqrtRoot) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The 10 characters include the '=', so a variable such as ZQRT_ROOT_X is kept.
        if (strncmp(*entry, "ZQRT_ROOT=", 10) != 0) entries.emplace_back(*entry);
    }
    if (!zqrtRoot.empty()) entries.push_back("ZQRT_ROOT=" + zqrtRoot);
    return entries;
}

// The pointers lead into the strings of words, so that vector must outlive the list and stay
// unchanged.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& word : words) list.push_back(word.data());
    list.push_back(nullptr);
    return list;
}

// Reads both pipes to their ends, whichever the child fills first.
void drain(int outFd, int errFd, ToolRun& run) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores a negative descriptor, so a closed stream is skipped while the other
            // goes on. POLLHUP must lead to a read too: it fetches what is left and then the 0
            // that marks the end.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

ToolRun runWords(std::vector<std::string> words, const std::string& workingDirectory,
                 const std::string& zqrtRoot, const std::string& standardOutput) {
    std::vector<std::string> variables = environment(zqrtRoot);
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(variables);

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (!standardOutput.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standardOutput.c_str(), O_WRONLY,
                                         0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + strerror(spawned));
    }

    ToolRun run;
    drain(outPipe[0], errPipe[0], run);
    const int status = reapWithin(child, k_testBoundMs);
    if (status == k_notEnded) {
        run.status = 128 + SIGKILL;
    } else {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                const std::string& zqrtRoot, const std::string& standardOutput) {
    std::vector<std::string> words = emulatorWords();
    words.push_back(VKS_TOOL_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runWords(words, workingDirectory, zqrtRoot, standardOutput);
}

ToolRun runHostProgram(const std::vector<std::string>& words) {
    return runWords(words, "", "", "");
}

}  // namespace vks_test
