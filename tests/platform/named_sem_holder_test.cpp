// Who a lock's record names.  No state of the count holds a lock take up
// for longer than it takes to see that nobody alive holds it: a count of 0
// with nobody recorded, a holder that is gone.  A record names a tag, not a
// process id, so a process that draws the tag of a live one (as a process of
// another pid namespace with the same id would have collided) draws another,
// and a tag that names a holder that is gone (as a reused id would) is never
// drawn again.  Tags are offered to the draws, so that the children and the
// test meet on the same one.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/lock_files.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using vks_test::ChildProcess;

constexpr int k_lock = O_CREAT | ZQRT_SEM_LOCK;
constexpr char k_name[] = "lock";
constexpr uint32_t k_first = 0x1234567;
constexpr uint32_t k_second = 0x2345678;

struct Holder {
    uint32_t tag;
    int alive;
};

Holder holderOf(zqrt_sem_t* lock) {
    Holder holder = {0xFFFFFFFF, -1};
    EXPECT_EQ(zqrtSemHolder(lock, &holder.tag, &holder.alive), 0);
    return holder;
}

// A child that takes the lock with the first tag it is offered, says 'h',
// and gives it back when told 'g'; then 'd' once given, and stays until
// told 'e'.
int holdUntilTold(ChildProcess& self) {
    zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
    if (lock == ZQRT_SEM_FAILED || zqrtSemTrywait(lock) != 0) return 1;
    self.say('h');
    if (self.listen() != 'g' || zqrtSemPost(lock) != 0) return 2;
    self.say('d');
    return self.listen() == 'e' ? 0 : 3;
}

class NamedSemaphoreHolders : public ::testing::Test {
protected:
    vks_test::TempRoot m_root;
};

TEST_F(NamedSemaphoreHolders, ACountOfZeroWithNobodyRecordedIsTakenByTheNextLockTake) {
    zqrt_sem_t* plain = zqrtSemOpen(k_name, O_CREAT, 0600, 1);
    ASSERT_NE(plain, ZQRT_SEM_FAILED);
    ASSERT_EQ(zqrtSemTrywait(plain), 0);  // 0, and no lock take recorded anyone
    EXPECT_EQ(holderOf(plain).tag, 0u);

    zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
    ASSERT_NE(lock, ZQRT_SEM_FAILED);
    EXPECT_EQ(zqrtSemTrywait(lock), 0);
    const Holder holder = holderOf(lock);
    EXPECT_NE(holder.tag, 0u);
    EXPECT_EQ(holder.alive, 1);
    errno = 0;
    EXPECT_EQ(zqrtSemTrywait(lock), -1);  // held here now, as any lock
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(zqrtSemPost(lock), 0);
    zqrtSemClose(lock);
    zqrtSemClose(plain);
}

// The child and then this process are offered the same tag first.
TEST_F(NamedSemaphoreHolders, AProcessOfferedTheTagOfALiveOneDrawsAnother) {
    vks_test::OfferedTags offered({k_first, k_second});
    zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
    ASSERT_NE(lock, ZQRT_SEM_FAILED);
    ChildProcess holder(holdUntilTold);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.hear(), 'h');
    EXPECT_EQ(holderOf(lock).tag, k_first);

    // The same draw here: not this process's lock, and not taken over.
    errno = 0;
    EXPECT_EQ(zqrtSemTrywait(lock), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(holderOf(lock).tag, k_first);
    EXPECT_EQ(holderOf(lock).alive, 1);

    ASSERT_TRUE(holder.tell('g'));
    ASSERT_EQ(holder.hear(), 'd');
    ASSERT_EQ(zqrtSemTrywait(lock), 0);
    EXPECT_EQ(holderOf(lock).tag, k_second);
    EXPECT_EQ(holderOf(lock).alive, 1);
    ASSERT_TRUE(holder.tell('e'));
    EXPECT_TRUE(holder.endedWell());
    EXPECT_EQ(zqrtSemPost(lock), 0);
    zqrtSemClose(lock);
}

TEST_F(NamedSemaphoreHolders, TheTagOfAHolderThatIsGoneIsNotDrawnAgain) {
    vks_test::OfferedTags offered({k_first, k_second});
    zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
    ASSERT_NE(lock, ZQRT_SEM_FAILED);
    ChildProcess holder(holdUntilTold);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.hear(), 'h');
    holder.kill();
    ASSERT_TRUE(vks_test::diedOfSignal(holder.reap()));
    EXPECT_EQ(holderOf(lock).tag, k_first);
    EXPECT_EQ(holderOf(lock).alive, 0);

    // Its byte is free, but the record names it: drawn, it would make this
    // process the holder of a lock it never took, and wait for itself.
    ASSERT_EQ(zqrtSemTrywait(lock), 0);
    EXPECT_EQ(holderOf(lock).tag, k_second);
    EXPECT_EQ(holderOf(lock).alive, 1);
    EXPECT_EQ(zqrtSemPost(lock), 0);
    zqrtSemClose(lock);
}

TEST_F(NamedSemaphoreHolders, NoTagToBeHadIsAFailureNotAWait) {
    vks_test::OfferedTags offered({k_first});
    zqrt_sem_t* lock = zqrtSemOpen(k_name, k_lock, 0600, 1);
    ASSERT_NE(lock, ZQRT_SEM_FAILED);
    ChildProcess holder(holdUntilTold);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.hear(), 'h');
    ASSERT_TRUE(holder.tell('g'));
    ASSERT_EQ(holder.hear(), 'd');
    // The child owns the one tag ever offered.
    for (auto take : {zqrtSemTrywait, zqrtSemWait}) {
        errno = 0;
        EXPECT_EQ(take(lock), -1);
        EXPECT_EQ(errno, ENOLCK);
    }
    ASSERT_TRUE(holder.tell('e'));
    EXPECT_TRUE(holder.endedWell());
    zqrtSemClose(lock);
}

}  // namespace
