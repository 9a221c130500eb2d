// First calls from many threads at once of what is made once and kept: the
// local configuration URL.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings_test_support.h"
#include "vksutils/vksutils.h"

namespace {

class FirstCalls : public vks_test::SettingsFiles {};

TEST_F(FirstCalls, EveryThreadGetsTheWholeLocalConfigurationUrl) {
    // zul.ini of the working directory.
    write("/zul.ini", "[STORAGE]\nLocalServerEndpoint3 = 12345\n");
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(m_root.hostRoot().c_str()), 0);

    constexpr int k_Threads = 8;
    std::vector<std::u16string> urls(k_Threads);
    std::vector<HRESULT> results(k_Threads, E_FAIL);
    vks_test::runTogether(k_Threads, [&](int t) {
        WCHAR* url = nullptr;
        results[t] = vksGetLocalConfigurationURL(&url);
        urls[t] = vks_test::take(url);
    });
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    for (int t = 0; t < k_Threads; ++t) {
        EXPECT_EQ(results[t], S_OK);
        EXPECT_EQ(urls[t], u"127.0.0.1:12345");
    }
}

}  // namespace
