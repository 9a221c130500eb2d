// A system directory that may not be written (a read-only file system, as
// a board's flash often is mounted) is read as it is: every reader answers
// what the settings file and the jar hold, and a call that would have to
// save fails and leaves both files as they were.  One table, run on a file
// system that the platform's file calls make read-only, and, where the
// system gives a mount namespace of our own, in a child over a real
// read-only bind mount of the system directory.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "settings_test_support.h"
#include "support/child_process.h"
#include "support/file_call_faults.h"
#include "support/private_mount.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;
using vks_test::k_ZulIni;
using vks_test::narrow;
using vks_test::take;

constexpr char k_DemoIni[] = "/c/zq-rt/system/Demo.ini";
// Serves as the jar's stored identity; the same text is spelled out as the answer in the table, so
// the round trip through GUID must give back each digit.
constexpr char k_Identity[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

// Ten characters and the terminating null fit the buffer. A failure is a negative number, and the
// cast gives %X the unsigned value it expects: E_FAIL prints as 0x80004005.
std::string hex(HRESULT result) {
    char text[16];
    snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

std::string text(WCHAR* value) { return narrow(take(value)); }

class ReadOnlyDirectory : public vks_test::SettingsFiles {
protected:
    // Written while the directory still takes writes. The files hold what the readers ask for, so
    // those calls have nothing to save.
    ReadOnlyDirectory() {
        write(k_ZulIni,
              "[STORAGE]\nBootstrapEndpoint3 = 1234\nRemoteServerEnabled3 = 0\n"
              "RemoteServerProtocol3 = tcp\n");
        write(k_DemoIni, "[STORAGE]\nClientObjectCacheLimit = 9\nLocalServerProtocol3 = pipe\n");
        // Demo's stored endpoint, 62050, differs from NextEndpt, so an answer of 62050 shows that
        // the stored one was used and no new one given out.
        write(k_Jar, std::string("[CookieSection]\nLastServerCookie = 7\n"
                                 "[OfflineStorageSection]\nDemo = 62050\nNextEndpt = 61950\n"
                                 "[ServerSection]\nServerIdentity = ") +
                         k_Identity + "\n");
    }
};

// A call puts its result code and values into one line of text. That lets the same table be
// compared directly in this process or sent through a pipe from a child. An answer must hold no
// line feed, since that separates the answers in the pipe.
struct Case {
    const char* what;
    std::function<std::string()> call;
    const char* answer;
};

std::vector<Case> cases() {
    return {
        {"the cookie and server settings",
         [] {
             // Starting at -1 keeps a variable that was never written apart from the stored 7 and
             // 0.
             int32_t cookie = -1;
             int32_t enabled = -1;
             WCHAR* bootstrap = nullptr;
             const HRESULT result = vksGetServerSettings(3, &enabled, &bootstrap, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, &cookie,
                                                         nullptr, nullptr, 0, nullptr);
             return hex(result) + " cookie " + std::to_string(cookie) + " enabled " +
                    std::to_string(enabled) + " bootstrap " + text(bootstrap);
         },
         "0x00000000 cookie 7 enabled 0 bootstrap 1234"},
        {"the server identity",
         [] {
             GUID identity = {};
             const HRESULT result = vksGetServerIdentity(&identity);
             return hex(result) + " " + text(vksGuidToString(identity));
         },
         "0x00000000 {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"},
        {"a remote client",
         [] {
             WCHAR* protocol = nullptr;
             const HRESULT result = vksGetClientSettings(3, 1, 0, nullptr, nullptr, &protocol,
                                                         nullptr, nullptr, nullptr);
             return hex(result) + " " + text(protocol);
         },
         "0x00000000 tcp"},
        {"a client of an offline storage",
         [] {
             WCHAR* protocol = nullptr;
             WCHAR* endpoint = nullptr;
             const HRESULT result = vksGetClientSettings(3, 0, 1, u"Demo", nullptr, &protocol,
                                                         &endpoint, nullptr, nullptr);
             return hex(result) + " " + text(protocol) + " " + text(endpoint);
         },
         "0x00000000 pipe 62050"},
        {"the cache settings of a named file",
         [] {
             int32_t limit = -1;
             const HRESULT result =
                 vksGetClientCacheSettings(&limit, nullptr, nullptr, nullptr, 1, u"Demo");
             return hex(result) + " " + std::to_string(limit);
         },
         "0x00000000 9"},
        {"a new cookie", [] { return hex(vksSetServerCookie(8)); }, "0x80004005"},
        {"a process ID", [] { return hex(vksAddSvrProcessIDToJar(u"Server", 3)); }, "0x80004005"},
        {"an endpoint for a new offline storage",
         [] {
             // Other has no entry in the jar, so its endpoint would have to come from NextEndpt,
             // and the advanced number would have to be saved. That save fails, and the caller's
             // pointer must stay as it was.
             WCHAR* endpoint = vks_test::k_UntouchedText;
             const HRESULT result = vksGetClientSettings(3, 0, 1, u"Other", nullptr, nullptr,
                                                         &endpoint, nullptr, nullptr);
             // The marker is checked for first because text would take it as a value handed out by
             // the call.
             return hex(result) + " " +
                    (endpoint == vks_test::k_UntouchedText ? "untouched" : text(endpoint));
         },
         "0x80004005 untouched"},
    };
}

TEST_F(ReadOnlyDirectory, ReadersAnswerWhatTheFilesHold) {
    const std::string jar = read(k_Jar);
    const std::string zul = read(k_ZulIni);
    for (const Case& c : cases()) {
        // The file system is read-only just for the one call. It is put back before the checks, so
        // a failed expectation cannot leave it in place for what follows.
        vks_test::installReadOnlyFileSystem();
        const std::string answer = c.call();
        zqrtResetSyscalls();
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(read(k_Jar), jar) << c.what;
        EXPECT_EQ(read(k_ZulIni), zul) << c.what;
    }
    // Neither a temporary file nor a settings file for Other has appeared.
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"Demo.ini", "vksjar.ini", "zul.ini"}));
}

// Differs from the child's other exit codes, 0 for done and 1 for a failed write, so the parent
// can tell a skip from a failure.
constexpr int k_NoNamespace = 77;

TEST_F(ReadOnlyDirectory, ReadersAnswerWhatTheFilesHoldOnAReadOnlyMount) {
    const std::string jar = read(k_Jar);
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    // Output still waiting in stdio buffers would be copied into the child and could appear twice.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(answers[0]);
        // The namespace comes first, so that the read-only mount exists for the child alone and
        // the parent can still clean up the directory.
        if (!vks_test::enterPrivateMountNamespace() ||
            !vks_test::mountReadOnly(m_root.hostPath("/c/zq-rt/system"))) {
            // Leaves without running destructors or the rest of the test program, so the fixture's
            // files are removed by the parent only.
            _exit(k_NoNamespace);
        }
        for (const Case& c : cases()) {
            const std::string line = c.call() + "\n";
            // A short write counts as a failure, since a cut line would upset the comparison of
            // the joined answers.
            if (::write(answers[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                _exit(1);
        }
        _exit(0);
    }
    // Must come before the reading: while the parent holds a write end of its own, the pipe never
    // reports its end and the loop below would wait for ever.
    close(answers[1]);
    std::string lines;
    char chunk[512];
    // Read to the end before waiting for the child, which would otherwise block on a full pipe and
    // never exit. The chunk has no terminating null, hence the length given to append.
    for (ssize_t got; (got = ::read(answers[0], chunk, sizeof chunk)) > 0;)
        lines.append(chunk, static_cast<size_t>(got));
    close(answers[0]);
    const int status = vks_test::reapWithin(child, vks_test::k_testBoundMs);
    // The checks build on each other: the status is a real one only if the child ended, and it
    // holds an exit code only if the child exited by itself.
    ASSERT_NE(status, vks_test::k_notEnded) << "the child did not end";
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == k_NoNamespace) GTEST_SKIP() << "no mount namespace of our own here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string expected;
    // Joined in table order with the line feed the child adds, so a missing, extra or misplaced
    // answer shows as a difference.
    for (const Case& c : cases()) expected += std::string(c.answer) + "\n";
    EXPECT_EQ(lines, expected);
    // Read through the parent's own view of the directory, where the child's mount does not apply.
    EXPECT_EQ(read(k_Jar), jar);
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"Demo.ini", "vksjar.ini", "zul.ini"}));
}

}  // namespace
