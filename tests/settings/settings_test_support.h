// What the settings tests share: a fresh system directory per test with the
// RPC module installed (the server's identity needs it), the settings file
// and jar as text, and the texts the functions hand out.
#ifndef VKS_TESTS_SETTINGS_SETTINGS_TEST_SUPPORT_H
#define VKS_TESTS_SETTINGS_SETTINGS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace vks_test {

constexpr char k_ZulIni[] = "/c/zq-rt/system/zul.ini";
constexpr char k_Jar[] = "/c/zq-rt/system/vksjar.ini";

// A text the module handed out, freed at once; "<null>" for a null text.
inline std::u16string take(WCHAR* text) {
    if (text == nullptr) return u"<null>";
    std::u16string copy(text);
    vksFree(text);
    return copy;
}

inline std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    return out;
}

// Runs body(t) for t from 0 to count - 1, each on a thread of its own, with
// every thread released at once so that their calls meet, and waits for
// them all.
template <typename Body>
void runTogether(int count, Body body) {
    std::atomic<int> waiting{count};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            body(t);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// A caller's text variable that must be left alone, unless a call hands out
// a text into it.
inline WCHAR k_UntouchedText[] = u"untouched";

class SettingsFiles : public ::testing::Test {
protected:
    SettingsFiles() {
        std::filesystem::copy_file(VKS_ZQRPCS_PATH, m_root.hostPath("/c/zq-rt/system/zqrpcs.out"));
    }

    void write(const std::string& targetPath, const std::string& text) const {
        m_root.writeFile(targetPath, text);
    }
    std::string read(const std::string& targetPath) const { return m_root.readFile(targetPath); }
    bool exists(const std::string& targetPath) const { return m_root.exists(targetPath); }

    // The names in the system directory, sorted, without the RPC module.
    std::vector<std::string> systemFiles() const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(m_root.hostPath("/c/zq-rt/system"))) {
            const std::string name = entry.path().filename().string();
            if (name != "zqrpcs.out") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempRoot m_root;
};

}  // namespace vks_test

#endif  // VKS_TESTS_SETTINGS_SETTINGS_TEST_SUPPORT_H
