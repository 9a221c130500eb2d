// Nothing outside the system directory, nothing wider than before: a
// settings file or jar that is a symbolic link to nothing is not created
// through the link, and the copy kept of a jar that was read in part is no
// more readable than the jar.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "settings_test_support.h"
#include "vksutils/vksutils.h"

namespace {

namespace fs = std::filesystem;

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;

// A host directory outside the test's root, removed with what it holds.
class Elsewhere {
public:
    Elsewhere() {
        std::string pattern = (fs::temp_directory_path() / "vkstest-elsewhere-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_directory = pattern;
    }
    ~Elsewhere() {
        std::error_code ignored;
        if (!m_directory.empty()) fs::remove_all(m_directory, ignored);
    }
    const std::string& directory() const { return m_directory; }

private:
    std::string m_directory;
};

mode_t modeOf(const std::string& hostPath) {
    struct stat status;
    if (stat(hostPath.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

class LinksAndModes : public vks_test::SettingsFiles {
protected:
    LinksAndModes() { write("/c/zq-rt/system/vkstrace.txt", "1"); }

    // What the call wrote to the trace, with its result.
    std::string traced(const std::function<HRESULT()>& call, HRESULT& result) {
        testing::internal::CaptureStdout();
        result = call();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(LinksAndModes, ALinkToNothingIsAnErrorNotAFileElsewhere) {
    Elsewhere elsewhere;
    ASSERT_FALSE(elsewhere.directory().empty());
    const std::string created = elsewhere.directory() + "/created.ini";
    WCHAR* text = k_UntouchedText;
    int32_t number = -7;
    GUID identity = {0x1234, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    const struct {
        const char* what;
        const char* link;  // a target path
        std::function<HRESULT()> call;
    } cases[] = {
        {"the jar, for the cookie", k_Jar,
         [&] {
             return vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, &number, nullptr, nullptr, 0, nullptr);
         }},
        {"the jar, for the identity", k_Jar, [&] { return vksGetServerIdentity(&identity); }},
        {"the jar, for a new cookie", k_Jar, [&] { return vksSetServerCookie(5); }},
        {"the jar, for a process id", k_Jar, [&] { return vksAddSvrProcessIDToJar(u"Server", 3); }},
        {"the jar, for an offline endpoint", k_Jar,
         [&] {
             return vksGetClientSettings(3, 0, 1, u"Demo", nullptr, nullptr, &text, nullptr,
                                         nullptr);
         }},
        {"zul.ini", k_ZulIni,
         [&] {
             return vksGetServerSettings(3, nullptr, &text, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, 0, nullptr);
         }},
        {"a named settings file", "/c/zq-rt/system/Demo.ini",
         [&] { return vksGetClientCacheSettings(&number, nullptr, nullptr, nullptr, 1, u"Demo"); }},
    };
    for (const auto& c : cases) {
        // Demo.ini exists for the jar's cases, so only the link is missing.
        if (std::string(c.link) == k_Jar) write("/c/zq-rt/system/Demo.ini", "");
        const std::string link = m_root.hostPath(c.link);
        fs::create_symlink(created, link);
        HRESULT result = S_OK;
        const std::string trace = traced(c.call, result);
        EXPECT_EQ(result, VKS_E_INI_LOAD_FAILED) << c.what;
        EXPECT_FALSE(fs::exists(created)) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << c.what << ": " << trace;
        EXPECT_NE(trace.find(c.link), std::string::npos) << c.what << ": " << trace;
        EXPECT_EQ(text, k_UntouchedText) << c.what;
        EXPECT_EQ(number, -7) << c.what;
        EXPECT_EQ(identity.Data1, 0x1234u) << c.what;
        fs::remove(link);
        // The settings files opened before the jar were made as usual.
        fs::remove(m_root.hostPath("/c/zq-rt/system/Demo.ini"));
        fs::remove(m_root.hostPath(k_ZulIni));
        EXPECT_EQ(systemFiles(), std::vector<std::string>{"vkstrace.txt"}) << c.what;
    }
    // With the link gone the files are made in the system directory.
    EXPECT_EQ(vksSetServerCookie(5), S_OK);
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 5\n");
}

// A link to a file is read through: only creating is refused.
TEST_F(LinksAndModes, ALinkToAFileIsReadThrough) {
    Elsewhere elsewhere;
    ASSERT_FALSE(elsewhere.directory().empty());
    const std::string target = elsewhere.directory() + "/zul.ini";
    { std::ofstream(target) << "[STORAGE]\nBootstrapEndpoint3 = 1234\n"; }
    fs::create_symlink(target, m_root.hostPath(k_ZulIni));
    WCHAR* bootstrap = k_UntouchedText;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, &bootstrap, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, 0, nullptr),
              S_OK);
    EXPECT_EQ(vks_test::take(bootstrap), u"1234");
}

// A jar read in part is copied before the first save over it; the copy gets
// the jar's permission bits, whatever an older copy or the umask would give,
// and the saved jar keeps them too.  Through a link the bits are those of
// the file linked to, whose text is copied.
TEST_F(LinksAndModes, TheCopyOfAJarReadInPartIsNoWiderThanTheJar) {
    const std::string damaged =
        "[CookieSection]\nLastServerCookie = 4\n; not for everyone\nsecret = 1\n";
    const mode_t umaskBefore = umask(022);
    const struct {
        const char* what;
        mode_t jarMode;
        bool olderWideCopy;
        bool throughALink;
    } cases[] = {
        {"a jar of 0600", 0600, false, false},
        {"a jar of 0600 with an older copy of 0666", 0600, true, false},
        {"a jar of 0640", 0640, false, false},
        {"a jar of 0666", 0666, false, false},
        {"a link to a file of 0600", 0600, false, true},
    };
    Elsewhere elsewhere;
    ASSERT_FALSE(elsewhere.directory().empty());
    const std::string copy = "/c/zq-rt/system/vksjar.ini.bad";
    for (const auto& c : cases) {
        std::string jar = m_root.hostPath(k_Jar);
        if (c.throughALink) {
            jar = elsewhere.directory() + "/jar.ini";
            fs::create_symlink(jar, m_root.hostPath(k_Jar));
        }
        { std::ofstream(jar) << damaged; }
        ASSERT_EQ(chmod(jar.c_str(), c.jarMode), 0);
        if (c.olderWideCopy) {
            write(copy, "older copy");
            ASSERT_EQ(chmod(m_root.hostPath(copy).c_str(), 0666), 0);
        }
        HRESULT result = S_OK;
        const std::string trace = traced([] { return vksSetServerCookie(5); }, result);
        EXPECT_EQ(result, S_OK) << c.what;
        EXPECT_EQ(read(copy), damaged) << c.what;
        EXPECT_EQ(modeOf(m_root.hostPath(copy)), c.jarMode) << c.what;
        EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 5\n") << c.what;
        EXPECT_EQ(modeOf(m_root.hostPath(k_Jar)), c.jarMode) << c.what;
        EXPECT_NE(trace.find(copy), std::string::npos) << c.what << ": " << trace;
        fs::remove(m_root.hostPath(k_Jar));
        fs::remove(m_root.hostPath(copy));
        fs::remove(jar);
        EXPECT_EQ(systemFiles(), std::vector<std::string>{"vkstrace.txt"}) << c.what;
    }
    umask(umaskBefore);
}

}  // namespace
