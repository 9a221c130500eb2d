// A system directory for the file-backed registrar's tests: a fresh root
// with product files written at chosen modification times, the registration
// file read back as bytes, and the trace lines a step writes.
#ifndef VKS_TESTS_SUPPORT_SYSTEM_DIRECTORY_H
#define VKS_TESTS_SUPPORT_SYSTEM_DIRECTORY_H

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "support/temp_root.h"

namespace vks_test {

constexpr char k_System[] = "/c/zq-rt/system/";
constexpr char k_RegistrationFile[] = "/c/zq-rt/system/vks.vkr";

// 2001-09-09 01:46:40 UTC, whose stamp is "1157595136 29440209".
constexpr time_t k_Billennium = 1000000000;

class SystemDirectory {
public:
    SystemDirectory() {
        // Every trace line passes, so tests can see the warnings.
        m_root.writeFile(std::string(k_System) + "vkstrace.txt", "3");
    }

    TempRoot& root() { return m_root; }

    std::string path(const std::string& name) const { return std::string(k_System) + name; }

    // Writes a product file (INI text with "\n" line ends) and dates it.
    void writeProduct(const std::string& name, const std::string& text,
                      time_t modified = k_Billennium) {
        m_root.writeFile(path(name), text);
        touch(name, modified);
    }

    void touch(const std::string& name, time_t modified) {
        struct timespec times[2] = {{modified, 0}, {modified, 0}};
        utimensat(AT_FDCWD, m_root.hostPath(path(name)).c_str(), times, 0);
    }

    void remove(const std::string& name) { ::remove(m_root.hostPath(path(name)).c_str()); }

    std::string registration() const {
        return m_root.exists(k_RegistrationFile) ? m_root.readFile(k_RegistrationFile) : "";
    }

    // The names in the system directory, for checks that nothing piles up.
    std::vector<std::string> names() const;

private:
    TempRoot m_root;
};

// The lines of a file joined with CR LF, each line followed by one.
std::string crlf(const std::vector<std::string>& lines);

// The trace lines written while body runs, each without its "file(line) :
// trace 0 id: " prefix.
template <typename Body>
std::vector<std::string> tracedBy(Body&& body);

}  // namespace vks_test

#include "support/system_directory_inl.h"

#endif  // VKS_TESTS_SUPPORT_SYSTEM_DIRECTORY_H
