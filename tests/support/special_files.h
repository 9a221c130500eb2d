// Files that are not regular files, planted where the module expects one:
// a FIFO (an open for reading waits for a writer, a read for data), symlinks
// to /dev/zero (never ends) and /dev/null (a device that reads as empty), and
// a directory.  A watchdog (watchdog.h) turns a reader that blocks on one
// into a failure.
#ifndef VKS_TESTS_SUPPORT_SPECIAL_FILES_H
#define VKS_TESTS_SUPPORT_SPECIAL_FILES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

namespace vks_test {

enum class SpecialFile { Fifo, DevZeroLink, DevNullLink, Directory };

inline const char* nameOf(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::Fifo:
            return "Fifo";
        case SpecialFile::DevZeroLink:
            return "DevZeroLink";
        case SpecialFile::DevNullLink:
            return "DevNullLink";
        case SpecialFile::Directory:
            return "Directory";
    }
    return "?";
}

inline void PrintTo(SpecialFile kind, std::ostream* out) { *out << nameOf(kind); }

// Every kind, for a suite that runs one case per kind, named after it:
//   INSTANTIATE_TEST_SUITE_P(Kinds, Suite, testing::ValuesIn(k_SpecialFiles),
//                            specialFileCaseName);
inline constexpr SpecialFile k_SpecialFiles[] = {SpecialFile::Fifo, SpecialFile::DevZeroLink,
                                                 SpecialFile::DevNullLink, SpecialFile::Directory};

inline std::string specialFileCaseName(const testing::TestParamInfo<SpecialFile>& info) {
    return nameOf(info.param);
}

// Whether the file's own modification time can be set (a link's target's
// cannot, and the module reads the target's).
inline bool isDatable(SpecialFile kind) {
    return kind == SpecialFile::Fifo || kind == SpecialFile::Directory;
}

// Makes the special file at hostPath (its directory is made too) and, when it
// is datable, dates it at modified.
inline void plantSpecialFile(const std::string& hostPath, SpecialFile kind, time_t modified) {
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    int made = -1;
    switch (kind) {
        case SpecialFile::Fifo:
            made = mkfifo(hostPath.c_str(), 0644);
            break;
        case SpecialFile::DevZeroLink:
            made = symlink("/dev/zero", hostPath.c_str());
            break;
        case SpecialFile::DevNullLink:
            made = symlink("/dev/null", hostPath.c_str());
            break;
        case SpecialFile::Directory:
            made = mkdir(hostPath.c_str(), 0755);
            break;
    }
    if (made != 0) throw std::runtime_error("cannot make " + hostPath);
    if (isDatable(kind)) {
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        utimensat(AT_FDCWD, hostPath.c_str(), times, 0);
    }
}

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_SPECIAL_FILES_H
