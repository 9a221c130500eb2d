// A system directory with a registration file written by the test, and the
// registrar constructed on it, for the tests of the component reader,
// expert registration and binding classes.
#ifndef VKS_TESTS_REGISTRAR_EXPERTS_LINUX_REGISTRAR_FIXTURE_H
#define VKS_TESTS_REGISTRAR_EXPERTS_LINUX_REGISTRAR_FIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>

#include "registrar/linux_registrar.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace vks_test {

constexpr char k_Registration[] = "/c/zq-rt/system/vks.vkr";
constexpr WCHAR k_RegistrationWide[] = u"/c/zq-rt/system/vks.vkr";

inline bool sameGuid(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

inline std::string narrow(const WCHAR* text) {
    std::string out;
    if (text == nullptr) return "<null>";
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

// Reads of the registration file, counted through the platform's file calls.
inline std::atomic<int>& registrationReads() {
    static std::atomic<int> reads{0};
    return reads;
}

inline int countingOpen(const char* path, int flags, mode_t mode) {
    const char* tail = strrchr(path, '/');
    if ((flags & O_ACCMODE) == O_RDONLY && tail != nullptr && strcmp(tail, "/vks.vkr") == 0) {
        ++registrationReads();
    }
    typedef int (*Open)(const char*, int, mode_t);
    return reinterpret_cast<Open>(zqrtGetSyscall("open"))(path, flags, mode);
}

class LinuxRegistrarTest : public ::testing::Test {
protected:
    LinuxRegistrarTest() { m_root.writeFile("/c/zq-rt/system/vkstrace.txt", "3"); }
    ~LinuxRegistrarTest() override {
        if (m_registrar != nullptr) m_registrar->Release();
    }

    // Writes the registration file (INI text with "\n" line ends) and
    // constructs the registrar on it.
    CvksLinuxRegistrar& construct(const std::string& registration) {
        m_root.writeFile(k_Registration, registration);
        return construct();
    }

    CvksLinuxRegistrar& construct() {
        if (m_registrar != nullptr) m_registrar->Release();
        m_registrar = new CvksLinuxRegistrar(k_RegistrationWide);
        m_registrar->AddRef();
        return *m_registrar;
    }

    std::string file() const { return m_root.readFile(k_Registration); }

    // The value of a key as the file holds it now, read back afresh.
    std::string stored(const char* section, const char* key) const {
        IniHandle* handle = IniNew(1);
        IniReadFile(handle, k_Registration);
        char buffer[1100];
        const int32_t found = IniGetStringBuffer(handle, section, key, buffer, sizeof buffer);
        IniDispose(handle);
        return found == 1 ? buffer : "<none>";
    }

    TempRoot m_root;
    CvksLinuxRegistrar* m_registrar = nullptr;
};

// A registered record, copied out and released again.
class Record {
public:
    Record(IvksRegistrar& registrar, const GUID& identifier) : m_record() {
        m_result = registrar.GetComponent(identifier, &m_record);
    }
    ~Record() {
        if (m_result == S_OK) vksutilsFreeComponent2(&m_record);
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    HRESULT result() const { return m_result; }
    const _vksComponent2* operator->() const { return &m_record; }

private:
    _vksComponent2 m_record;
    HRESULT m_result;
};

}  // namespace vks_test

#endif  // VKS_TESTS_REGISTRAR_EXPERTS_LINUX_REGISTRAR_FIXTURE_H
