// The settings files' locks as other users and other processes may leave
// them, through the calls that take them: the jar's through
// vksGetServerIdentity, zul.ini's through vksGetClientCacheSettings.
// Anything put under a lock's name that is no lock of a trusted user stops
// the calls at once, with one error trace line that names the file; no state
// of a lock that other processes leave (a count of 0 with nobody recorded, a
// holder that is gone, a tag that another process owns) holds a call up.
// Every call runs under a watchdog, so that a hang fails the test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/process_support.h"
#include "process_support.h"
#include "settings_test_support.h"
#include "support/lock_files.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using zqrt_test::ChildProcess;

constexpr unsigned k_WatchdogSeconds = 60;
constexpr uint32_t k_FirstTag = 0x0ABCDEF;
constexpr uint32_t k_SecondTag = 0x1BCDEF0;

struct LockedCall {
    const char* name;
    const char* lockName;  // the lock of the file the call reads
    std::function<HRESULT()> call;
};

std::vector<LockedCall> lockedCalls() {
    return {
        {"vksGetServerIdentity", "CZQ-RTSYSTEMVKSJARINI",
         [] {
             GUID identity = {};
             return vksGetServerIdentity(&identity);
         }},
        {"vksGetClientCacheSettings", "CZQ-RTSYSTEMZULINI",
         [] {
             int32_t limit = 0;
             return vksGetClientCacheSettings(&limit, nullptr, nullptr, nullptr, 0, nullptr);
         }},
    };
}

class LockFiles : public vks_test::SettingsFiles {};

TEST_F(LockFiles, PlantedFilesStopTheCallsAtOnceAndTheirNameIsTraced) {
    write("/c/zq-rt/system/vkstrace.txt", "1");
    const bool root = geteuid() == 0;
    for (const vks_test::PlantedLockFile& planted : vks_test::plantedLockFiles()) {
        if ((planted.needsRoot && !root) || (planted.needsNonRoot && root)) continue;
        for (const LockedCall& locked : lockedCalls()) {
            SCOPED_TRACE(std::string(planted.what) + " as the lock of " + locked.name);
            const std::string path = vks_test::lockFilePath(locked.lockName);
            planted.plant(path);
            struct stat before;
            ASSERT_EQ(lstat(path.c_str(), &before), 0);
            testing::internal::CaptureStdout();
            HRESULT result;
            {
                vks_test::Watchdog watchdog(k_WatchdogSeconds);
                result = locked.call();
            }
            const std::string traced = testing::internal::GetCapturedStdout();
            EXPECT_EQ(result, VKS_E_INI_LOAD_FAILED);
            EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 1) << traced;
            EXPECT_NE(traced.find(path + ": " + planted.refusal), std::string::npos) << traced;
            EXPECT_NE(traced.find("remove that file"), std::string::npos) << traced;
            struct stat after;
            ASSERT_EQ(lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the planted file is left alone";
            EXPECT_EQ(systemFiles(), (std::vector<std::string>{"vkstrace.txt"}));
            vks_test::removePlanted(path);
        }
    }
}

// A child that takes a lock, says 'h' and then, when let go ('g'), gives it
// back, says 'd' and stays alive until told to end ('e').
int takeLock(ChildProcess& self, const char* lockName) {
    zqrt_sem_t* lock = zqrtSemOpen(lockName, O_CREAT | ZQRT_SEM_LOCK, 0600, 1);
    if (lock == ZQRT_SEM_FAILED || zqrtSemWait(lock) != 0) return 1;
    self.say('h');
    if (self.listen() != 'g') return 2;
    if (zqrtSemPost(lock) != 0) return 3;
    self.say('d');
    return self.listen() == 'e' ? 0 : 4;
}

// Leaves a lock in the state of a case; answers the child that must stay
// alive through the call, if any.
using Staging = std::function<std::unique_ptr<ChildProcess>(const char* lockName)>;

std::unique_ptr<ChildProcess> holderKilled(const char* lockName) {
    auto holder = std::make_unique<ChildProcess>(
        [lockName](ChildProcess& self) { return takeLock(self, lockName); });
    EXPECT_EQ(holder->hear(), 'h');
    holder->kill();
    EXPECT_TRUE(WIFSIGNALED(holder->reap()));
    return nullptr;
}

struct LeftState {
    const char* what;
    bool sameTagsOffered;  // the child and then this process draw the same tags
    Staging stage;
};

TEST_F(LockFiles, NoStateOtherProcessesLeaveHoldsACallUp) {
    const LeftState states[] = {
        {"a count of 0 with nobody recorded", false,
         [](const char* lockName) -> std::unique_ptr<ChildProcess> {
             zqrt_sem_t* plain = zqrtSemOpen(lockName, O_CREAT, 0600, 1);
             EXPECT_NE(plain, ZQRT_SEM_FAILED);
             EXPECT_EQ(zqrtSemTrywait(plain), 0);
             zqrtSemClose(plain);
             return nullptr;
         }},
        {"a holder that was killed", false, holderKilled},
        {"a holder that was killed, whose tag this process is offered first", true,
         holderKilled},
        {"a live process that owns the tag this process is offered first", true,
         [](const char* lockName) {
             auto owner = std::make_unique<ChildProcess>(
                 [lockName](ChildProcess& self) { return takeLock(self, lockName); });
             EXPECT_EQ(owner->hear(), 'h');
             EXPECT_TRUE(owner->tell('g'));
             EXPECT_EQ(owner->hear(), 'd');
             return owner;
         }},
    };
    for (const LeftState& state : states) {
        for (const LockedCall& locked : lockedCalls()) {
            SCOPED_TRACE(std::string(state.what) + ", the lock of " + locked.name);
            std::unique_ptr<vks_test::OfferedTags> offered;
            if (state.sameTagsOffered) {
                offered = std::make_unique<vks_test::OfferedTags>(
                    std::vector<uint32_t>{k_FirstTag, k_SecondTag});
            }
            std::unique_ptr<ChildProcess> alive = state.stage(locked.lockName);
            {
                vks_test::Watchdog watchdog(k_WatchdogSeconds);
                EXPECT_EQ(locked.call(), S_OK);
                EXPECT_EQ(locked.call(), S_OK);
            }
            if (alive) {
                EXPECT_TRUE(alive->tell('e'));
                EXPECT_TRUE(alive->endedWell());
            }
            // The next state starts from a lock nobody has mapped.
            ASSERT_EQ(zqrtSemUnlinkRoot(), 0);
            ASSERT_EQ(zqrtSemUnlinkAll(), 0);
        }
    }
}

}  // namespace
