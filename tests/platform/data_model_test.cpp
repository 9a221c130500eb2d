// Each leg of the build proves that it runs on what it claims to.

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// Checks at run time that the binary has the byte order and type sizes of its leg, and the
// sanitizer or compiler that its VKS_LEG_ macro names. The first byte in memory of 0x01020304 is
// 0x01 on a big-endian host and 0x04 on a little-endian one.
bool hostIsBigEndian() {
    const uint32_t probe = 0x01020304;
    unsigned char first;
    memcpy(&first, &probe, 1);
    return first == 0x01;
}

TEST(DataModel, MatchesTheLeg) {
#if defined(VKS_LEG_PPC)
    EXPECT_TRUE(hostIsBigEndian());
    EXPECT_EQ(sizeof(long), 4u);
    EXPECT_EQ(sizeof(void*), 4u);
#else
    EXPECT_FALSE(hostIsBigEndian());
    EXPECT_EQ(sizeof(long), 8u);
#endif
#if defined(VKS_LEG_ASAN)
#if !defined(__SANITIZE_ADDRESS__)
    ADD_FAILURE() << "the asan leg is not built with AddressSanitizer";
#endif
#endif
#if defined(VKS_LEG_TSAN)
#if !defined(__SANITIZE_THREAD__)
    ADD_FAILURE() << "the tsan leg is not built with ThreadSanitizer";
#endif
#endif
#if defined(VKS_LEG_CLANG)
#if !defined(__clang__)
    ADD_FAILURE() << "the clang leg is not built with clang";
#endif
#endif
}

// Both must be eight bytes even in the leg whose long has four.
TEST(DataModel, FileTimesAndOffsetsAre64Bits) {
    EXPECT_EQ(sizeof(time_t), 8u);
    EXPECT_EQ(sizeof(off_t), 8u);
}

}  // namespace
