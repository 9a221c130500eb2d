// A fresh target file system for one test: a host directory that stands for
// the board's disk, with the system directory "/c/zq-rt/system" made, set as
// the stand-in's root for the life of the object and removed with everything
// in it afterwards, with every named lock made under it, by whichever
// process.
#ifndef VKS_TESTS_SUPPORT_TEMP_ROOT_H
#define VKS_TESTS_SUPPORT_TEMP_ROOT_H

#include <string>
#include <vector>

namespace vks_test {

class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // The host directory that stands for "/".
    const std::string& hostRoot() const { return m_hostRoot; }
    // The host path of a target path such as "/c/zq-rt/system/vks.vkr".
    std::string hostPath(const std::string& targetPath) const;

    // Whole-file helpers on target paths; writing makes missing directories.
    void writeFile(const std::string& targetPath, const std::string& bytes) const;
    std::string readFile(const std::string& targetPath) const;
    bool exists(const std::string& targetPath) const;

    // The names in a target directory, sorted.
    std::vector<std::string> listing(const std::string& targetDirectory = "/c/zq-rt/system") const;
    // The temporary files of saves ("ini$$N.TMP") in the system directory.
    std::vector<std::string> temporaryFiles() const;

private:
    std::string m_hostRoot;
};

// The system directory, as the module names it.
inline const char* systemDirectory() { return "/c/zq-rt/system/"; }

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_TEMP_ROOT_H
