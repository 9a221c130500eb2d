#include "tool_root.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace fs = std::filesystem;

namespace vks_test {

namespace {

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) throw std::runtime_error("realpath " + path);
    return resolved;
}

// The tool's processes created named semaphores for the settings locks
// under the root as the tool saw it, resolved.
void removeLocksOfRoot(const std::string& root) {
    zqrtSetRoot(root.c_str());
    zqrtSemUnlinkRoot();
}

}  // namespace

ToolRoot::ToolRoot() : m_root(realPath(m_files.hostRoot())) {}

ToolRoot::~ToolRoot() { removeLocksOfRoot(m_root); }

void ToolRoot::layExampleSystem() const {
    const fs::path system = m_files.hostPath(systemDirectory());
    fs::copy(VKS_EXAMPLE_SYSTEM_SOURCE, system,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& entry : fs::directory_iterator(VKS_EXAMPLE_SYSTEM_BUILT)) {
        if (entry.path().extension() == ".out" || entry.path().extension() == ".vke")
            fs::copy_file(entry.path(), system / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
    // The previous installation's dictionary, which Last/vks.vkr names.
    fs::copy_file(system / "motiondd.out", system / "Last" / "motiondd.out",
                  fs::copy_options::overwrite_existing);
    // The products were installed a while ago: a product file of the last
    // few seconds is merged again at every construction until it is older.
    for (const auto& entry : fs::directory_iterator(system)) {
        if (entry.path().extension() == ".vkr")
            fs::last_write_time(entry.path(),
                                fs::last_write_time(entry.path()) - std::chrono::hours(1));
    }
}

void ToolRoot::layRpcModule() const {
    fs::copy_file(VKS_ZQRPCS_PATH, m_files.hostPath(systemFile("zqrpcs.out")),
                  fs::copy_options::overwrite_existing);
}

ToolRun ToolRoot::run(std::vector<std::string> arguments,
                      const std::string& workingDirectory) const {
    arguments.insert(arguments.begin(), {"--root", m_root});
    return runTool(arguments, workingDirectory);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

}  // namespace vks_test
