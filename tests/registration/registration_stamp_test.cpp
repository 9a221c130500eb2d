// The "Registration" time stamps of product files.

#include "registration/registration_stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vks_registration::formatStamp;
using vks_registration::stampOf;
using zq::vyn::osdep::Timestamp128;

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

INSTANTIATE_TEST_SUITE_P(Times, Stamp,
                         testing::Values(StampCase{0, "-717324288 27111902"},
                                         StampCase{1000000000, "1157595136 29440209"},
                                         StampCase{1000000010, "1257595136 29440209"},
                                         // After 2038, and before 1970.
                                         StampCase{4102444800, "2003042304 36663651"},
                                         StampCase{-11644473600, "0 0"}));

TEST(StampEdge, NoTimeGivesTheSameValueEveryTime) {
    const auto a = stampOf(Timestamp128::noTime());
    const auto b = stampOf(Timestamp128::noTime());
    EXPECT_EQ(a.low, b.low);
    EXPECT_EQ(a.high, b.high);
}

}  // namespace

namespace {

using vks_registration::stampIsSettled;

// When the merge starts reading a file, what the file's time says about
// whether its stamp can tell the next change apart.
struct SettledCase {
    const char* name;
    Timestamp128 lastWrite;
    int64_t readSecond;
    bool settled;
};

void PrintTo(const SettledCase& c, std::ostream* out) { *out << c.name; }

class SettledStamp : public testing::TestWithParam<SettledCase> {};

TEST_P(SettledStamp, OnlyAFileClearlyOlderThanTheReadIsSettled) {
    EXPECT_EQ(stampIsSettled(GetParam().lastWrite, GetParam().readSecond), GetParam().settled);
}

constexpr int64_t k_Read = 3000000000;

INSTANTIATE_TEST_SUITE_P(
    Times, SettledStamp,
    testing::Values(SettledCase{"SameSecond", {k_Read, 0}, k_Read, false},
                    SettledCase{"SameSecondWithAFraction", {k_Read, 1u << 31}, k_Read, false},
                    SettledCase{"AheadOfTheClock", {k_Read + 3600, 0}, k_Read, false},
                    // Two-second file times and a file clock a tick behind.
                    SettledCase{"OneSecondBefore", {k_Read - 1, 0}, k_Read, false},
                    SettledCase{"TwoSecondsBefore", {k_Read - 2, 0}, k_Read, false},
                    SettledCase{"ThreeSecondsBefore", {k_Read - 3, 0}, k_Read, true},
                    SettledCase{"LongBefore", {0, 0}, k_Read, true},
                    SettledCase{"NoTime", Timestamp128::noTime(), k_Read, true},
                    SettledCase{"NoClock", {0, 0}, INT64_MIN, false}),
    [](const testing::TestParamInfo<SettledCase>& info) { return std::string(info.param.name); });

TEST(CurrentSecond, IsTheClockInFileTimeSeconds) {
    const int64_t before = static_cast<int64_t>(time(nullptr)) + Timestamp128::k_UnixEpochSeconds;
    const int64_t now = vks_registration::currentSecond();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 60);
}

}  // namespace
