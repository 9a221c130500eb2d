/*
 * Builds a scratch directory on the host, points this process's zqrt layer at it, and undoes both
 * at the end. A target path becomes a host path by plain prefixing, so it has to start with a
 * slash. The zqrt root and call table belong to the process and not to the object: a second
 * TempRoot takes them over, and whichever is destroyed first clears them for both.
 */
#include "support/temp_root.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace fs = std::filesystem;

namespace vks_test {

TempRoot::TempRoot() {
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "vkstest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_hostRoot = pattern;
    fs::create_directories(m_hostRoot + "/c/zq-rt/system");
    zqrtResetSyscalls();
    zqrtSetRoot(m_hostRoot.c_str());
}

TempRoot::~TempRoot() {
    // What this process created under any root, and whatever the test's
    // children (killed ones too) made under this one.
    zqrtSemUnlinkAll();
    // Another root may have been set since construction, and the unlinking by root has to work on
    // this one.
    zqrtSetRoot(m_hostRoot.c_str());
    zqrtSemUnlinkRoot();
    zqrtSemSetTagSource(nullptr);
    zqrtResetSyscalls();
    zqrtSetRoot("");
    std::error_code ignored;
    // A root that a test left without write permission could not be emptied, so the owner's rights
    // come back first. Errors are dropped because a destructor must not throw.
    fs::permissions(m_hostRoot, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_hostRoot, ignored);
}

std::string TempRoot::hostPath(const std::string& targetPath) const {
    return m_hostRoot + targetPath;
}

void TempRoot::writeFile(const std::string& targetPath, const std::string& bytes) const {
    const fs::path host = hostPath(targetPath);
    fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + host.string());
}

std::string TempRoot::readFile(const std::string& targetPath) const {
    std::ifstream in(hostPath(targetPath), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + targetPath);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempRoot::exists(const std::string& targetPath) const {
    return fs::exists(hostPath(targetPath));
}

std::vector<std::string> TempRoot::listing(const std::string& targetDirectory) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostPath(targetDirectory))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TempRoot::temporaryFiles() const {
    std::vector<std::string> names;
    for (const std::string& name : listing()) {
        if (name.rfind("ini$$", 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace vks_test
