// The settings files' locks as other users and other processes may leave
// them, through the calls that take them: the jar's through
// vksGetServerIdentity, zul.ini's through vksGetClientCacheSettings.
// Anything put under a lock's name that is no lock of a trusted user stops
// the calls at once, with one error trace line that names the file, and so
// does a /dev/shm without room for a new lock file; no state
// of a lock that other processes leave (a count of 0 with nobody recorded, a
// holder that is gone, a tag that another process owns) holds a call up.
// Every call runs under a watchdog, so that a hang fails the test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "support/child_process.h"
#include "support/watchdog.h"
#include "support/lock_files.h"
#include "support/private_mount.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using vks_test::ChildProcess;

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

// /dev/shm without room for a new lock file, in two ways: no block left for
// its bytes, no inode left for its name.
struct NoRoom {
    const char* what;
    const char* mountOptions;
    bool (*fill)(const std::string& fillerPrefix);
};

constexpr char k_SemDirectory[] = "/dev/shm";
constexpr char k_Filler[] = "filler";
constexpr int k_Skip = 77;

std::vector<std::string> namesOtherThanFillers(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(k_Filler, 0) != 0) names.push_back(name);
    }
    return names;
}

// What a child that made the call on a full /dev/shm saw, line by line:
// the call's answer, the names left in /dev/shm, the names in the system
// directory before and after, the answer once room was made again, and then
// what it traced.
struct FullReport {
    HRESULT result = S_OK;
    std::string semaphoreFiles;
    std::string systemFilesBefore;
    std::string systemFilesAfter;
    HRESULT resultWithRoom = S_OK;
    std::string traced;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

bool parseReport(const std::string& text, FullReport& report) {
    std::istringstream in(text);
    std::string result, withRoom;
    if (!std::getline(in, result) || !std::getline(in, report.semaphoreFiles) ||
        !std::getline(in, report.systemFilesBefore) || !std::getline(in, report.systemFilesAfter) ||
        !std::getline(in, withRoom)) {
        return false;
    }
    report.result = static_cast<HRESULT>(std::stol(result));
    report.resultWithRoom = static_cast<HRESULT>(std::stol(withRoom));
    report.traced.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

class LockFiles : public vks_test::SettingsFiles {
protected:
    // The child's work: a private /dev/shm without room as the way says,
    // the call, the report (FullReport) to out, and the exit code, k_Skip
    // where no tmpfs of its own can be mounted.
    int callWithoutRoom(const NoRoom& way, const LockedCall& locked, vks_test::Pipe& out) const {
        vks_test::Watchdog watchdog(k_WatchdogSeconds);
        out.closeRead();
        if (!vks_test::enterPrivateMountNamespace() ||
            !vks_test::mountTmpfs(k_SemDirectory, way.mountOptions)) {
            return k_Skip;
        }
        if (!way.fill(std::string(k_SemDirectory) + "/" + k_Filler)) return 1;
        const std::string before = joined(systemFiles());
        testing::internal::CaptureStdout();
        const HRESULT result = locked.call();
        const std::string traced = testing::internal::GetCapturedStdout();
        const std::string left = joined(namesOtherThanFillers(k_SemDirectory));
        const std::string after = joined(systemFiles());
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(k_SemDirectory)) {
            std::filesystem::remove(entry.path(), ignored);
        }
        const HRESULT withRoom = locked.call();
        const std::string report = std::to_string(result) + "\n" + left + "\n" + before + "\n" +
                                   after + "\n" + std::to_string(withRoom) + "\n" + traced;
        return out.writeAll(report.data(), report.size()) ? 0 : 2;
    }
};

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
            EXPECT_NE(traced.find("stop the store, then remove that file"), std::string::npos)
                << traced;
            struct stat after;
            ASSERT_EQ(lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the planted file is left alone";
            EXPECT_EQ(systemFiles(), (std::vector<std::string>{"vkstrace.txt"}));
            vks_test::removePlanted(path);
        }
    }
}

// A lock file gets its room before it is mapped, so that a full /dev/shm is
// an answer (once a store into a file without room killed the caller with
// SIGBUS).  Each call runs in a child with a small tmpfs of its own on
// /dev/shm, in a user and mount namespace of its own.
TEST_F(LockFiles, AFullLockDirectoryFailsTheCallWithOneLineAndLeavesNoFile) {
    write("/c/zq-rt/system/vkstrace.txt", "1");
    const NoRoom ways[] = {
        {"no block left", "size=16k", vks_test::fillFileSystem},
        {"no inode left", "nr_inodes=16", vks_test::useAllInodes},
    };
    for (const NoRoom& way : ways) {
        for (const LockedCall& locked : lockedCalls()) {
            SCOPED_TRACE(std::string(way.what) + ", " + locked.name);
            vks_test::Pipe out;
            ASSERT_TRUE(out.valid());
            fflush(nullptr);
            ChildProcess child([&](ChildProcess&) { return callWithoutRoom(way, locked, out); });
            ASSERT_TRUE(child.started());
            out.closeWrite();
            std::string text;
            {
                vks_test::Watchdog watchdog(k_WatchdogSeconds);
                text = out.readToEnd();
            }
            const int status = child.reap();
            ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
            if (WEXITSTATUS(status) == k_Skip) {
                GTEST_SKIP() << "no user and mount namespace for a tmpfs of our own here";
            }
            ASSERT_EQ(WEXITSTATUS(status), 0);
            FullReport report;
            ASSERT_TRUE(parseReport(text, report)) << text;
            EXPECT_EQ(report.result, VKS_E_INI_LOAD_FAILED);
            EXPECT_EQ(std::count(report.traced.begin(), report.traced.end(), '\n'), 1)
                << report.traced;
            EXPECT_NE(report.traced.find("Error: settings file "), std::string::npos)
                << report.traced;
            EXPECT_NE(report.traced.find("no room for its lock file " +
                                         vks_test::lockFilePath(locked.lockName)),
                      std::string::npos)
                << report.traced;
            EXPECT_EQ(report.semaphoreFiles, "") << "files left in /dev/shm";
            EXPECT_EQ(report.systemFilesAfter, report.systemFilesBefore) << "a file was made";
            EXPECT_EQ(report.resultWithRoom, S_OK);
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
    EXPECT_TRUE(vks_test::diedOfSignal(holder->reap()));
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
        {"a holder that was killed, whose tag this process is offered first", true, holderKilled},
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
