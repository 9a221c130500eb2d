// The "Registration" time stamps of product files.

#include "registration/registration_stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vks_registration::formatStamp;
using vks_registration::stampOf;
using zq::vyn::osdep::Timestamp128;

// Turns Unix seconds into a time counted from 1601, runs it through stampOf and formatStamp, and
// checks the printed count of 100-nanosecond intervals, low 32 bits first.
std::string stampText(int64_t unixSeconds) {
    const Timestamp128 time{unixSeconds + Timestamp128::k_UnixEpochSeconds, 0};
    char text[32];
    formatStamp(stampOf(time), text, sizeof text);
    return text;
}

struct StampCase {
    int64_t unixSeconds;
    const char* text;
};

class Stamp : public testing::TestWithParam<StampCase> {};

TEST_P(Stamp, IsLowThenHighOfTheIntervalsSince1601) {
    EXPECT_EQ(stampText(GetParam().unixSeconds), GetParam().text);
}

// At Unix time 0 the count is 116444736000000000, or 0x019DB1DE and 0xD53E8000 as halves; the low
// half has its top bit set and so prints as negative.
INSTANTIATE_TEST_SUITE_P(
    Times, Stamp,
    testing::Values(StampCase{0, "-717324288 27111902"},
                    StampCase{1000000000, "1157595136 29440209"},
                    StampCase{1000000010, "1257595136 29440209"},
                    // After 2038, and before 1970.
                    StampCase{4102444800, "2003042304 36663651"},
                    StampCase{-11644473600, "0 0"}));

// Only equality is checked here; which value such a time gets is left open.
TEST(StampEdge, NoTimeGivesTheSameValueEveryTime) {
    const auto a = stampOf(Timestamp128::noTime());
    const auto b = stampOf(Timestamp128::noTime());
    EXPECT_EQ(a.low, b.low);
    EXPECT_EQ(a.high, b.high);
}

}  // namespace
