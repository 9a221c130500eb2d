// Settings files and jars that are damaged, too long, binary or not files at
// all: the calls answer defaults or a clear failure, never crash, and never
// lose the part of a file they could not read.

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings_test_support.h"
#include "support/file_call_faults.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;
using vks_test::take;

// The bootstrap endpoint and local endpoint of index 3 from zul.ini, as
// "bootstrap|local".
std::u16string endpointsOfIndexThree(HRESULT expected = S_OK) {
    // The marker's address stands for an output the call never wrote, so the result tells an
    // untouched pointer from one set to an empty text.
    WCHAR* bootstrap = k_UntouchedText;
    WCHAR* local = k_UntouchedText;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, &bootstrap, nullptr, nullptr, nullptr, nullptr,
                                   &local, nullptr, nullptr, nullptr, 0, nullptr),
              expected);
    // Compared by address, not by content: an endpoint written as an empty text gives "" here, as
    // in "|2", and never "untouched".
    const std::u16string b = bootstrap == k_UntouchedText ? u"untouched" : take(bootstrap);
    const std::u16string l = local == k_UntouchedText ? u"untouched" : take(local);
    return b + u"|" + l;
}

class BadInput : public vks_test::SettingsFiles {};

TEST_F(BadInput, ADamagedSettingsFileGivesWhatWasReadAndDefaultsForTheRest) {
    // Both lengths lie past the limits named in the cases: 300 against 255 for a key, 1100 against
    // 1024 for a value line.
    const std::string longWord(300, 'k');
    const std::string longValue(1100, 'v');
    std::string binary;
    // 37 is odd, so i * 37 modulo 256 runs through all 256 byte values before repeating. The 512
    // bytes hold each value twice, zero bytes and line ends included.
    for (int i = 0; i < 512; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
    // Expected texts are "bootstrap|local", with 62602 and 61900 as the defaults. Reading ends at
    // the damage: with the overlong key, BootstrapEndpoint3 = 1 stands before it and counts, while
    // LocalServerEndpoint3 = 2 stands after it and is dropped, giving "1|61900". A key cut right
    // after its "=" counts as present with an empty value, so its default is not used.
    const struct {
        const char* what;
        std::string text;
        const char16_t* expected;
    } cases[] = {
        {"a binary file", binary, u"62602|61900"},
        {"a comment first", "; settings\n[STORAGE]\nBootstrapEndpoint3 = 1\n", u"62602|61900"},
        {"a key over 255 characters",
         "[STORAGE]\nBootstrapEndpoint3 = 1\n" + longWord + " = x\nLocalServerEndpoint3 = 2\n",
         u"1|61900"},
        {"a value line over 1024 characters",
         "[STORAGE]\nBootstrapEndpoint3 = 1\nA = " + longValue + "\nLocalServerEndpoint3 = 2\n",
         u"1|61900"},
        {"a key without \"=\"", "[STORAGE]\nBootstrapEndpoint3 = 1\nLocalServerEndpoint3\n",
         u"1|61900"},
        {"a file cut after the \"=\"",
         "[STORAGE]\nLocalServerEndpoint3 = 2\nBootstrapEndpoint3 =", u"|2"},
        {"a file cut inside a value", "[STORAGE]\nBootstrapEndpoint3 = 12", u"12|61900"},
        {"a file cut inside a key", "[STORAGE]\nBootstrapEndpoint3 = 1\nLocalServ", u"1|61900"},
        {"a file cut inside a header", "[STORAGE]\nBootstrapEndpoint3 = 1\n[STOR", u"1|61900"},
        {"an entry before any header", "BootstrapEndpoint3 = 1\n[STORAGE]\n", u"62602|61900"},
    };
    for (const auto& c : cases) {
        write(k_ZulIni, c.text);
        EXPECT_EQ(endpointsOfIndexThree(), std::u16string(c.expected)) << c.what;
        // The settings file is never written.
        EXPECT_EQ(read(k_ZulIni), c.text) << c.what;
    }
}

TEST_F(BadInput, ADamagedJarIsKeptBesideTheOneThatReplacesIt) {
    // The comment line is the damage. LastServerCookie stands before it, ServerIdentity after it.
    const std::string damaged =
        "[CookieSection]\nLastServerCookie = 4\n; a comment\n[ServerSection]\nServerIdentity = x\n";
    write(k_Jar, damaged);
    EXPECT_EQ(vksSetServerCookie(5), S_OK);
    // The new jar has the new cookie but no ServerSection, so the old identity entry survives only
    // in the .bad file, which must match the damaged text byte for byte.
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 5\n");
    EXPECT_EQ(read("/c/zq-rt/system/vksjar.ini.bad"), damaged);
}

TEST_F(BadInput, FilesThatAreDirectoriesCannotBeLoaded) {
    // A directory under the jar's name exists but cannot be read as a file, which must not be
    // taken for a missing jar that may be created.
    std::filesystem::create_directory(m_root.hostPath(k_Jar));
    int32_t cookie = -7;
    WCHAR* bootstrap = k_UntouchedText;
    // The bootstrap endpoint comes from zul.ini, which does load, yet it must stay untouched too:
    // one failed file withholds every output of the call.
    EXPECT_EQ(vksGetServerSettings(3, nullptr, &bootstrap, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, &cookie, nullptr, nullptr, 0, nullptr),
              VKS_E_INI_LOAD_FAILED);
    EXPECT_EQ(cookie, -7);
    EXPECT_EQ(bootstrap, k_UntouchedText);
    EXPECT_EQ(vksSetServerCookie(1), VKS_E_INI_LOAD_FAILED);
    EXPECT_EQ(vksAddSvrProcessIDToJar(u"Server", 1), VKS_E_INI_LOAD_FAILED);
    GUID identity = {};
    EXPECT_EQ(vksGetServerIdentity(&identity), VKS_E_INI_LOAD_FAILED);
    WCHAR* endpoint = k_UntouchedText;
    EXPECT_EQ(vksGetClientSettings(3, 0, 1, u"Demo", nullptr, nullptr, &endpoint, nullptr, nullptr),
              VKS_E_INI_LOAD_FAILED);
    EXPECT_EQ(endpoint, k_UntouchedText);
    // Without the jar's outputs the call needs only the settings file.
    EXPECT_EQ(endpointsOfIndexThree(), u"62602|61900");

    // The storage name picks the settings file, so "Cache" leads to this directory.
    std::filesystem::create_directory(m_root.hostPath("/c/zq-rt/system/Cache.ini"));
    int32_t limit = -7;
    EXPECT_EQ(vksGetClientCacheSettings(&limit, nullptr, nullptr, nullptr, 1, u"Cache"),
              VKS_E_INI_LOAD_FAILED);
    EXPECT_EQ(limit, -7);
    // Unlike a damaged jar, the directory is neither moved aside nor replaced.
    EXPECT_TRUE(std::filesystem::is_directory(m_root.hostPath(k_Jar)));
}

TEST_F(BadInput, AJarThatCannotBeReplacedFailsItsWritersAndStaysAsItWas) {
    const std::string jar = "[OfflineStorageSection]\nNextEndpt = 61950\n";
    write(k_Jar, jar);
    // The jar still loads and only the rename that puts its new contents in place fails, hence
    // E_FAIL below and not VKS_E_INI_LOAD_FAILED.
    ASSERT_EQ(
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(vks_test::refusedRename<EACCES>)),
        0);
    EXPECT_EQ(vksSetServerCookie(5), E_FAIL);
    EXPECT_EQ(vksAddSvrProcessIDToJar(u"Server", 1), E_FAIL);
    // A failed call leaves the caller's variables as they were: no
    // identity that is nobody's, no endpoint the jar does not remember.
    GUID identity = {};
    EXPECT_EQ(vksGetServerIdentity(&identity), E_FAIL);
    EXPECT_EQ(identity.Data1, 0u);
    WCHAR* endpoint = k_UntouchedText;
    // Handing out 61950 without saving 61951 would give the next new storage the same endpoint.
    EXPECT_EQ(vksGetClientSettings(3, 0, 1, u"Demo", nullptr, nullptr, &endpoint, nullptr, nullptr),
              E_FAIL);
    EXPECT_EQ(endpoint, k_UntouchedText);
    // A default cookie that cannot be saved is still answered.
    int32_t cookie = -7;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &cookie, nullptr, nullptr, 0, nullptr),
              S_OK);
    EXPECT_EQ(cookie, 0);
    zqrtResetSyscalls();
    EXPECT_EQ(read(k_Jar), jar);
    // The exact list shows that no temporary file and no .bad copy is left. Demo.ini is there
    // because the client call creates the storage's settings file even though it then fails on the
    // jar.
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"Demo.ini", "vksjar.ini", "zul.ini"}));
}

}  // namespace
