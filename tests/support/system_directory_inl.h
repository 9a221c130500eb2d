// Inline parts of system_directory.h.
#include <dirent.h>
#include <gtest/gtest.h>

#include <sstream>

namespace vks_test {

inline std::vector<std::string> SystemDirectory::names() const {
    std::vector<std::string> found;
    DIR* dir = opendir(m_root.hostPath(k_System).c_str());
    if (dir == nullptr) return found;
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") found.push_back(name);
    }
    closedir(dir);
    return found;
}

inline std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

template <typename Body>
std::vector<std::string> tracedBy(Body&& body) {
    // Takes everything body prints to stdout, lines that are no traces too. The body must not
    // start a capture of its own, as gtest allows one at a time.
    testing::internal::CaptureStdout();
    body();
    std::istringstream captured(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(captured, line);) {
        // The mark " : trace " is 9 characters long and holds a ": " itself, so the search starts
        // behind it: "a.cpp(12) : trace 0 7: late" gives "late".
        const size_t colon = line.find(": ", line.find(" : trace ") + 9);
        lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
    }
    return lines;
}

}  // namespace vks_test
