#include "tool.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "failure.h"
#include "zqrt/zqrt_fs.h"

namespace vkstool {

namespace {

bool isDirectory(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts; a path that cannot be examined
    // does not.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void Tool::selectRoot(const std::string& requested) {
    if (!requested.empty()) {
        // A root that is not there is named by requireSystemDirectory: the
        // commands that never touch the disk do not care.
        char resolved[PATH_MAX];
        if (isDirectory(requested) && realpath(requested.c_str(), resolved) != nullptr) {
            m_root = resolved;
        } else {
            m_root = requested;
            m_missingRoot = requested;
        }
        // The processes the tool starts stand on the same disk.
        setenv("ZQRT_ROOT", m_root.c_str(), 1);
        zqrtSetRoot(m_root.c_str());
        return;
    }
    zqrtSetRoot(nullptr);
    m_root = zqrtRoot();
    if (m_root == "/") m_root.clear();
}

std::string Tool::hostPath(const std::string& targetPath) const {
    char host[ZQRT_HOST_PATH_MAX];
    if (zqrtHostPath(targetPath.c_str(), host, sizeof host) != 0)
        throw ToolFailure("the host path of " + targetPath + " is too long");
    return host;
}

void Tool::requireSystemDirectory() const {
    if (!m_missingRoot.empty()) throw UsageError("no such root directory: " + m_missingRoot);
    const std::string directory = hostSystemDirectory();
    if (!isDirectory(directory)) {
        throw UsageError(m_root.empty()
                             ? "no system directory " + directory +
                                   " (name the board's disk with --root DIR)"
                             : "no system directory " + std::string(k_SystemDirectoryNoSlash) +
                                   " under the root " + m_root);
    }
}

bool Tool::hasSystemDirectory() const {
    return m_missingRoot.empty() && isDirectory(hostSystemDirectory());
}

Action& chosenAction() {
    static Action s_chosen;
    return s_chosen;
}

CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& description,
                     Action action) {
    CLI::App* command = parent.add_subcommand(name, description);
    // A command's callback runs after those of the subcommands named below
    // it, so the deepest command named is the one that stays chosen.
    command->callback([action]() {
        // The first callback to arrive wins; later ones leave its action alone.
        if (!chosenAction()) chosenAction() = action;
    });
    return command;
}

CLI::App* addGroup(CLI::App& parent, const std::string& name, const std::string& description) {
    CLI::App* group = parent.add_subcommand(name, description);
    group->require_subcommand(1);
    return group;
}

}  // namespace vkstool
