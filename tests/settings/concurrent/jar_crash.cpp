// Writers of the jar killed (SIGKILL) in the middle of their work: the jar
// is always the old or the new file, whole; the identity never changes; the
// lock of a writer that died holding it passes to the next waiter; and the
// temporary files of dead writers do not pile up.

#include <gtest/gtest.h>
#include <string.h>
#include <time.h>

#include <random>
#include <string>
#include <vector>

#include "jar_text.h"
#include "settings_test_support.h"
#include "support/child_process.h"
#include "support/watchdog.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

using vks_test::k_Jar;

bool same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

std::string textOf(const GUID& guid) {
    WCHAR* text = vksGuidToString(guid);
    return vks_test::narrow(vks_test::take(text));
}

void sleepMicroseconds(long microseconds) {
    timespec pause = {microseconds / 1000000, (microseconds % 1000000) * 1000};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

class JarCrash : public vks_test::SettingsFiles {
protected:
    // Temporary files of saves in the system directory.
    size_t temporaryFiles() const {
        size_t count = 0;
        for (const std::string& name : systemFiles()) {
            if (name.rfind("ini$$", 0) == 0) ++count;
        }
        return count;
    }

    // The jar parses, and keeps the identity.
    void expectWholeJar(const GUID& identity, const std::string& when) {
        const std::string text = read(k_Jar);
        vks_test::JarSections jar;
        ASSERT_TRUE(vks_test::parseJar(text, jar)) << when << ":\n" << text;
        EXPECT_EQ(jar["ServerSection"]["ServerIdentity"], textOf(identity)) << when;
        EXPECT_EQ(jar["CookieSection"].count("LastServerCookie"), 1u) << when;
    }
};

TEST_F(JarCrash, SaversKilledAtRandomMomentsLeaveAWholeJar) {
    GUID identity = {};
    ASSERT_EQ(vksGetServerIdentity(&identity), S_OK);
    ASSERT_EQ(vksSetServerCookie(1), S_OK);

    const unsigned seed = 20261224;
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> pause(0, 20000);
    for (int round = 1; round <= 12; ++round) {
        const std::string when = "round " + std::to_string(round) + " of seed " +
                                 std::to_string(seed);
        vks_test::Pipe ready;
        const pid_t child = vks_test::runChild([&]() -> int {
            ready.closeRead();
            for (int32_t i = 0;; ++i) {
                if (vksSetServerCookie(round * 100000 + i) != S_OK) return 1;
                if (vksAddSvrProcessIDToJar(u"Crash", i) != S_OK) return 2;
                if (i == 0 && !ready.writeAll("r", 1)) return 3;
            }
        });
        ASSERT_GT(child, 0);
        ready.closeWrite();
        ASSERT_TRUE(ready.readByte()) << when;
        sleepMicroseconds(pause(random));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        EXPECT_EQ(vks_test::exitCodeWithin(child, vks_test::k_processBoundMs), -1)
            << when << ": killed, not ended";

        expectWholeJar(identity, when);
        // A dead writer leaves at most the one temporary file it was writing.
        EXPECT_LE(temporaryFiles(), 1u) << when;

        // The next call gets the lock, even from a writer that died holding
        // it, finds the same identity, and its save reclaims the dead
        // writer's temporary file.
        {
            vks_test::Watchdog watchdog(60);
            GUID again = {};
            ASSERT_EQ(vksGetServerIdentity(&again), S_OK) << when;
            EXPECT_TRUE(same(again, identity)) << when;
            ASSERT_EQ(vksSetServerCookie(-round), S_OK) << when;
        }
        expectWholeJar(identity, when);
        EXPECT_EQ(temporaryFiles(), 0u) << when;
    }
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"vksjar.ini"}));
}

// The pipe that the writer's stalled save reports on.
int s_stalledFd = -1;

// An fsync that never returns: the save stops after its temporary file is
// written, while the writer holds the jar's lock.
int stallingFsync(int) {
    const char byte = 's';
    if (write(s_stalledFd, &byte, 1) != 1) _exit(4);
    for (;;) pause();
}

TEST_F(JarCrash, AWriterKilledWhileItHoldsTheLockLeavesTheOldJar) {
    ASSERT_EQ(vksSetServerCookie(1), S_OK);
    const std::string before = read(k_Jar);

    vks_test::Pipe stalled;
    const pid_t writer = vks_test::runChild([&]() -> int {
        stalled.closeRead();
        s_stalledFd = stalled.writeEnd();
        zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(stallingFsync));
        vksSetServerCookie(2);
        return 5;
    });
    ASSERT_GT(writer, 0);
    stalled.closeWrite();
    ASSERT_TRUE(stalled.readByte()) << "the writer's save stalls";
    EXPECT_EQ(read(k_Jar), before);
    EXPECT_EQ(temporaryFiles(), 1u);
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    EXPECT_EQ(vks_test::exitCodeWithin(writer, vks_test::k_processBoundMs), -1);

    EXPECT_EQ(read(k_Jar), before);
    {
        vks_test::Watchdog watchdog(60);
        ASSERT_EQ(vksSetServerCookie(3), S_OK);
    }
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 3\n");
    EXPECT_EQ(temporaryFiles(), 0u);
}

}  // namespace
