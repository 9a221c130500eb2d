// Time-based GUIDs: the counter in 100-nanosecond units, the fields of a
// GUID from a clock the test controls, the clock sequence, the node, and
// MakeGUID itself on the board's own sources.

#include "foundation/osdep/make_guid.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "foundation/guid_order.h"
#include "foundation/osdep/call_qpc.h"
#include "foundation/osdep/guid_maker.h"
#include "support/temp_root.h"
#include "thread_test_support.h"
#include "zqrt/zqrt_sys.h"

namespace {

using zq::vyn::osdep::CallQPC;
using zq::vyn::osdep::GuidMaker;
using zq::vyn::osdep::GuidSources;
using zq::vyn::osdep::MakeGUID;
using Node = std::array<uint8_t, 6>;

// The 60-bit timestamp of a version-1 GUID.
uint64_t timestampOf(const GUID& guid) {
    return static_cast<uint64_t>(guid.Data1) | (static_cast<uint64_t>(guid.Data2) << 32) |
           (static_cast<uint64_t>(guid.Data3 & 0x0FFF) << 48);
}

uint16_t clockSequenceOf(const GUID& guid) {
    return static_cast<uint16_t>(((guid.Data4[0] & 0x3F) << 8) | guid.Data4[1]);
}

Node nodeOf(const GUID& guid) {
    Node node;
    for (int i = 0; i < 6; ++i) node[static_cast<size_t>(i)] = guid.Data4[2 + i];
    return node;
}

void expectVersion1(const GUID& guid) {
    EXPECT_EQ(guid.Data3 >> 12, 1) << "version";
    EXPECT_EQ(guid.Data4[0] >> 6, 2) << "variant";
}

TEST(CallQPC, ReadingsInUnitsAreExactWithoutWiderIntegers) {
    EXPECT_EQ(CallQPC::k_FILETIME, 100u);
    const struct {
        uint64_t frequency;
        uint64_t ticks;
        uint64_t units;
    } cases[] = {
        {1000000000, 123456789012, 1234567890},  // the host's nanoseconds
        {1000000000, 99, 0},
        {10000000, 77, 77},
        {33333333, 123456789012345, 37037037074073},
        {3, 10, 33333333},
        {1, 1844674407370, 18446744073700000000u},
        {19200000, UINT64_MAX, 9607679205057058132u},
        // Frequencies whose remainders overflow 64 bits when scaled.
        {3000000000000, 2999999999999, 9999999},
        {9223372036854775809u, UINT64_MAX, 19999999},
        {UINT64_MAX, UINT64_MAX - 1, 9999999},
        {UINT64_MAX, UINT64_MAX, 10000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " " << c.ticks);
        EXPECT_EQ(CallQPC::toUnits(c.ticks, c.frequency), c.units);
        EXPECT_EQ(CallQPC(c.frequency).toUnits(c.ticks), c.units);
    }
}

// A clock and a board the test sets.  The counter counts in units unless
// the frequency says otherwise; a yield moves it on by yieldStep ticks.
struct Fake {
    static uint64_t counter;
    static uint64_t frequency;
    static int64_t realTime;
    static int realTimeReads;
    static bool hasAddress;
    static Node address;
    static int yields;
    static uint64_t yieldStep;

    static void reset() {
        counter = 1000;
        frequency = 10000000;
        realTime = 133500000000000000;  // in 2024
        realTimeReads = 0;
        hasAddress = true;
        address = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
        yields = 0;
        yieldStep = 1;
    }
    static const GuidSources& sources() {
        static const GuidSources s_sources = {
            [] { return counter; },
            [] { return frequency; },
            [] {
                ++realTimeReads;
                return realTime;
            },
            [](int unit, unsigned char* out) -> STATUS {
                if (unit != 0 || !hasAddress) return ERROR;
                for (size_t i = 0; i < 6; ++i) out[i] = address[i];
                return OK;
            },
            [] {
                ++yields;
                counter += yieldStep;
            },
        };
        return s_sources;
    }
};
uint64_t Fake::counter;
uint64_t Fake::frequency;
int64_t Fake::realTime;
int Fake::realTimeReads;
bool Fake::hasAddress;
Node Fake::address;
int Fake::yields;
uint64_t Fake::yieldStep;

class GuidMakers : public ::testing::Test {
protected:
    void SetUp() override { Fake::reset(); }
};

// The clock sequence that the first GUID takes from two calls of rand().
uint16_t clockSequenceAfterSeed(unsigned seed) {
    srand(seed);
    const unsigned first = static_cast<unsigned>(rand());
    const unsigned second = static_cast<unsigned>(rand());
    srand(seed);
    return static_cast<uint16_t>((((first << 8) & 0xFF00) + (second & 0xFF)) & 0x3FFF);
}

TEST_F(GuidMakers, FieldsCarryTimestampVersionClockSequenceAndNode) {
    // A timestamp whose top four bits are set, to see them give way to the
    // version.
    const uint64_t stamp = 0x7EDCBA9876543210u;
    Fake::realTime = static_cast<int64_t>(stamp - GuidMaker::k_GregorianOffset);
    const uint16_t sequence = clockSequenceAfterSeed(12345);
    GuidMaker maker(Fake::sources());

    const GUID first = maker.make();
    EXPECT_EQ(first.Data1, 0x76543210u);
    EXPECT_EQ(first.Data2, 0xBA98u);
    EXPECT_EQ(first.Data3, 0x1EDCu);
    EXPECT_EQ(first.Data4[0], (sequence >> 8) | 0x80);
    EXPECT_EQ(first.Data4[1], sequence & 0xFF);
    EXPECT_EQ(nodeOf(first), Fake::address);

    // The counter drives the time from here on; the real-time clock was
    // read once, and moving it changes nothing.
    Fake::counter += 5;
    Fake::realTime += 1000000;
    const GUID second = maker.make();
    EXPECT_EQ(timestampOf(second), (stamp & 0x0FFFFFFFFFFFFFFFu) + 5);
    EXPECT_EQ(clockSequenceOf(second), sequence);
    EXPECT_EQ(nodeOf(second), Fake::address);
    EXPECT_EQ(Fake::realTimeReads, 1);
    EXPECT_EQ(Fake::yields, 0);
}

// At 1 GHz a unit is 100 ticks: a GUID asked for within the unit of the
// previous one waits, yielding, until the counter enters the next unit.
TEST_F(GuidMakers, YieldsUntilTheCounterEntersTheNextUnit) {
    Fake::frequency = 1000000000;
    Fake::counter = 1000;
    Fake::yieldStep = 30;
    GuidMaker maker(Fake::sources());
    const GUID first = maker.make();
    EXPECT_EQ(Fake::yields, 0);
    const GUID second = maker.make();
    EXPECT_EQ(Fake::yields, 4);  // 1030, 1060, 1090 are still unit 10; 1120 is 11
    EXPECT_EQ(timestampOf(second), timestampOf(first) + 1);
    EXPECT_EQ(clockSequenceOf(second), clockSequenceOf(first));
}

// Each step back in time moves the sequence on by one, modulo 2^14, and
// the variant bits stay whatever the sequence.
TEST_F(GuidMakers, TimeGoingBackMovesTheClockSequenceOn) {
    Fake::counter = 100000;
    GuidMaker maker(Fake::sources());
    const uint16_t start = clockSequenceOf(maker.make());
    int wrong = 0;
    for (uint32_t step = 1; step <= 0x4000; ++step) {
        --Fake::counter;
        const GUID guid = maker.make();
        wrong += clockSequenceOf(guid) != ((start + step) & 0x3FFF);
        wrong += (guid.Data4[0] >> 6) != 2;
    }
    EXPECT_EQ(wrong, 0);
    ++Fake::counter;
    EXPECT_EQ(clockSequenceOf(maker.make()), start);  // forward again: kept
}

TEST_F(GuidMakers, WithoutAnAddressTheNodeIsRandomAndMulticast) {
    Fake::hasAddress = false;
    GuidMaker one(Fake::sources());
    const Node node = nodeOf(one.make());
    EXPECT_EQ(node[0] & 0x01, 0x01);
    Fake::counter += 10;
    Fake::hasAddress = true;  // the node is chosen once
    EXPECT_EQ(nodeOf(one.make()), node);

    Fake::hasAddress = false;
    GuidMaker another(Fake::sources());
    EXPECT_NE(nodeOf(another.make()), node);
}

// The board's sources: unit 0's address, and a timestamp that is the real
// time (checked loosely, to a minute, against the clock around the call).
TEST(GuidMaker, OnTheSystemsSourcesUsesUnitZeroAndTheRealTime) {
    vks_test::TempRoot root;
    const std::string net = root.hostRoot() + "/net";
    std::filesystem::create_directories(net + "/eth0");
    std::ofstream(net + "/eth0/ifindex") << "2\n";
    std::ofstream(net + "/eth0/type") << "1\n";
    std::ofstream(net + "/eth0/address") << "8a:f5:8f:22:24:9b\n";
    zqrtSetNetDirectory(net.c_str());

    const int64_t before = zq::vyn::osdep::realTimeSince1601();
    GuidMaker maker;
    const GUID guid = maker.make();
    const int64_t after = zq::vyn::osdep::realTimeSince1601();
    zqrtSetNetDirectory(nullptr);

    expectVersion1(guid);
    EXPECT_EQ(nodeOf(guid), (Node{0x8a, 0xf5, 0x8f, 0x22, 0x24, 0x9b}));
    const int64_t minute = 60 * 10000000ll;
    const int64_t stamp = static_cast<int64_t>(timestampOf(guid) - GuidMaker::k_GregorianOffset);
    EXPECT_GE(stamp, before - minute);
    EXPECT_LE(stamp, after + minute);

    // And with no interface at all, a multicast node.
    const std::string empty = root.hostRoot() + "/none";
    std::filesystem::create_directories(empty);
    zqrtSetNetDirectory(empty.c_str());
    GuidMaker lonely;
    const GUID random = lonely.make();
    zqrtSetNetDirectory(nullptr);
    EXPECT_EQ(random.Data4[2] & 0x01, 0x01);
}

TEST(MakeGUID, SuccessiveGuidsDifferAndShareTheirNode) {
    const GUID a = MakeGUID();
    const GUID b = MakeGUID();
    EXPECT_TRUE(a != b);
    expectVersion1(a);
    expectVersion1(b);
    EXPECT_EQ(nodeOf(a), nodeOf(b));
    EXPECT_GT(timestampOf(b), timestampOf(a));

    unsigned char address[6];
    if (sysEnetAddrGet(0, address) == OK) {
        EXPECT_EQ(nodeOf(a),
                  (Node{address[0], address[1], address[2], address[3], address[4], address[5]}));
    } else {
        EXPECT_EQ(a.Data4[2] & 0x01, 0x01);
    }
}

// The lock inside MakeGUID: tasks asking at once never get the same GUID,
// and each sees its own GUIDs' timestamps rise.
TEST(MakeGUID, TasksAskingAtOnceGetDistinctGuids) {
    constexpr int k_tasks = 4;
    constexpr int k_each = 500;
    std::vector<GUID> made[k_tasks];
    TASK_ID tasks[k_tasks];
    for (int t = 0; t < k_tasks; ++t) {
        made[t].reserve(k_each);
        tasks[t] = zqrt_test::spawnBody("tGuids", [&made, t] {
            for (int i = 0; i < k_each; ++i) made[t].push_back(MakeGUID());
        });
        ASSERT_NE(tasks[t], ERROR);
    }
    for (TASK_ID task : tasks) ASSERT_EQ(zqrtTaskWaitExit(task, vks_test::k_bound), OK);
    std::set<GUID> distinct;
    int falling = 0;
    for (const auto& list : made) {
        ASSERT_EQ(list.size(), static_cast<size_t>(k_each));
        for (size_t i = 0; i < list.size(); ++i) {
            distinct.insert(list[i]);
            if (i > 0) falling += timestampOf(list[i]) <= timestampOf(list[i - 1]);
        }
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(k_tasks * k_each));
    EXPECT_EQ(falling, 0);
}

}  // namespace
