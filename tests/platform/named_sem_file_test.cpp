// The files a semaphore's name may hold.  /dev/shm is anybody's, so
// anything there that is no semaphore of a user who shares the store's locks
// is refused at once, naming the file and what is wrong with it, and is left
// as it was; a file of the layout before is replaced, also by several
// processes at once; new files are their owner's alone, and root's belong to
// the owner of the system directory, whom root trusts in turn.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/lock_files.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using vks_test::ChildProcess;
using vks_test::k_Stranger;

constexpr int k_lock = O_CREAT | ZQRT_SEM_LOCK;
constexpr char k_name[] = "CZQ-RTSYSTEMVKSJARINI";

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode;
}

int value(zqrt_sem_t* semaphore) {
    int current = -1;
    EXPECT_EQ(zqrtSemGetvalue(semaphore, &current), 0);
    return current;
}

class NamedSemaphoreFiles : public ::testing::Test {
protected:
    std::string systemDirectory() const { return m_root.hostPath("/c/zq-rt/system"); }

    vks_test::TempRoot m_root;
    const std::string m_path = vks_test::lockFilePath(k_name);
};

TEST_F(NamedSemaphoreFiles, AnythingButASemaphoreOfATrustedUserIsRefusedAtOnceAndLeftAlone) {
    const bool root = geteuid() == 0;
    for (const vks_test::PlantedLockFile& planted : vks_test::plantedLockFiles()) {
        SCOPED_TRACE(planted.what);
        if ((planted.needsRoot && !root) || (planted.needsNonRoot && root)) continue;
        planted.plant(m_path);
        struct stat before;
        ASSERT_EQ(lstat(m_path.c_str(), &before), 0);
        for (int oflag : {0, O_CREAT, k_lock}) {
            errno = 0;
            EXPECT_EQ(zqrtSemOpen(k_name, oflag, 0600, 1), ZQRT_SEM_FAILED) << oflag;
            EXPECT_EQ(errno, EPERM) << oflag;
            const char* refusal = zqrtSemRefusal();
            ASSERT_NE(refusal, nullptr) << oflag;
            EXPECT_EQ(std::string(refusal).rfind(m_path + ": " + planted.refusal, 0), 0u)
                << refusal;
        }
        struct stat after;
        ASSERT_EQ(lstat(m_path.c_str(), &after), 0);
        EXPECT_TRUE(sameFile(before, after));
        vks_test::removePlanted(m_path);
    }
    // A refusal is forgotten by the next open.
    zqrt_sem_t* semaphore = zqrtSemOpen(k_name, k_lock, 0600, 1);
    ASSERT_NE(semaphore, ZQRT_SEM_FAILED);
    EXPECT_EQ(zqrtSemRefusal(), nullptr);
    zqrtSemClose(semaphore);
}

TEST_F(NamedSemaphoreFiles, NewFilesAreOpenToTheirOwnerAlone) {
    for (mode_t mode : {0000, 0600, 0666, 0777}) {
        SCOPED_TRACE(mode);
        zqrt_sem_t* semaphore = zqrtSemOpen(k_name, O_CREAT | O_EXCL, mode, 0);
        ASSERT_NE(semaphore, ZQRT_SEM_FAILED);
        struct stat info;
        ASSERT_EQ(lstat(m_path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u);
        EXPECT_EQ(info.st_mode & 0600, 0600u);
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_nlink, 1u);
        zqrtSemClose(semaphore);
        ASSERT_EQ(zqrtSemUnlinkAll(), 0);
    }
}

// Root and the store's service user, who owns the system directory, share
// their locks: each takes the other's, and a lock root makes is the service
// user's, so that the service user may open it.
TEST_F(NamedSemaphoreFiles, RootAndTheOwnerOfTheSystemDirectoryShareTheirLocks) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's files";
    ASSERT_EQ(chown(systemDirectory().c_str(), k_Stranger, static_cast<gid_t>(-1)), 0);

    vks_test::writeFileWithMode(m_path, vks_test::semaphoreBytes(), 0600);
    ASSERT_EQ(chown(m_path.c_str(), k_Stranger, static_cast<gid_t>(-1)), 0);
    zqrt_sem_t* theirs = zqrtSemOpen(k_name, k_lock, 0600, 0);
    ASSERT_NE(theirs, ZQRT_SEM_FAILED) << zqrtSemRefusal();
    EXPECT_EQ(value(theirs), 1);
    zqrtSemClose(theirs);

    // Made in a child, so that this process has not mapped it when the
    // service user opens it.
    const char made[] = "made by root";
    ChildProcess maker([&](ChildProcess&) {
        zqrt_sem_t* lock = zqrtSemOpen(made, k_lock, 0600, 1);
        return lock == ZQRT_SEM_FAILED ? 1 : 0;
    });
    ASSERT_TRUE(maker.endedWell());
    struct stat info;
    ASSERT_EQ(lstat(vks_test::lockFilePath(made).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, k_Stranger);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ChildProcess serviceUser([&](ChildProcess&) {
        if (setuid(k_Stranger) != 0) return 1;
        zqrt_sem_t* lock = zqrtSemOpen(made, k_lock, 0600, 1);
        if (lock == ZQRT_SEM_FAILED) return 2;
        return zqrtSemTrywait(lock) == 0 && zqrtSemPost(lock) == 0 ? 0 : 3;
    });
    EXPECT_TRUE(serviceUser.endedWell());
}

TEST_F(NamedSemaphoreFiles, AFileOfTheLayoutBeforeIsReplacedNotMisread) {
    const std::string fresh = vks_test::semaphoreBytes();
    vks_test::writeFileWithMode(m_path, vks_test::oldLayoutBytes(), 0600);
    struct stat old;
    ASSERT_EQ(lstat(m_path.c_str(), &old), 0);

    zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
    ASSERT_NE(lock, ZQRT_SEM_FAILED) << zqrtSemRefusal();
    // Read as this layout, the old file would be held by nobody alive.
    EXPECT_EQ(value(lock), 1);
    uint32_t holder = 1;
    int alive = 1;
    ASSERT_EQ(zqrtSemHolder(lock, &holder, &alive), 0);
    EXPECT_EQ(holder, 0u);
    struct stat now;
    ASSERT_EQ(lstat(m_path.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino);
    std::ifstream in(m_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, fresh) << "a fresh semaphore of this layout";
    zqrtSemClose(lock);
}

// Processes that meet one old file at once replace it once between them:
// they all end on one semaphore, which only one of them can take.
TEST_F(NamedSemaphoreFiles, ProcessesReplacingOneOldFileAtOnceEndOnOneSemaphore) {
    constexpr int k_processes = 6;
    constexpr int k_rounds = 8;
    for (int round = 0; round < k_rounds; ++round) {
        SCOPED_TRACE(round);
        vks_test::writeFileWithMode(m_path, vks_test::oldLayoutBytes(), 0600);
        std::vector<std::unique_ptr<ChildProcess>> children;
        for (int i = 0; i < k_processes; ++i) {
            children.push_back(std::make_unique<ChildProcess>([](ChildProcess& self) {
                if (self.listen() != 'g') return 1;
                zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
                if (lock == ZQRT_SEM_FAILED) return 2;
                // Held until told, so that no take finds a holder gone.
                self.say(zqrtSemTrywait(lock) == 0 ? 't' : 'n');
                return self.listen() == 'e' ? 0 : 3;
            }));
            ASSERT_TRUE(children.back()->started());
        }
        for (auto& child : children) ASSERT_TRUE(child->tell('g'));
        int takes = 0;
        for (auto& child : children) {
            const char said = child->hear();
            ASSERT_TRUE(said == 't' || said == 'n') << "a child failed or hung";
            takes += said == 't' ? 1 : 0;
        }
        EXPECT_EQ(takes, 1);
        for (auto& child : children) {
            ASSERT_TRUE(child->tell('e'));
            EXPECT_TRUE(child->endedWell());
        }
        ASSERT_EQ(unlink(m_path.c_str()), 0);
    }
}

}  // namespace
