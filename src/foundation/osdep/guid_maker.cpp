#include "foundation/osdep/guid_maker.h"

#include <stdlib.h>
#include <time.h>

#include <random>

#include "foundation/osdep/thread.h"
#include "zqrt/zqrt_sys.h"
#include "zqrt/zqrt_timestamp.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {

// 100-nanosecond units from 1601-01-01 to 1970-01-01.
constexpr int64_t k_UnixEpochSince1601 = 116444736000000000ll;
constexpr int64_t k_NanosecondsPerUnit = static_cast<int64_t>(CallQPC::k_FILETIME);

constexpr uint16_t k_Version1 = 0x1000;
constexpr uint16_t k_TimeHighMask = 0x0FFF;
constexpr uint8_t k_VariantRfc4122 = 0x80;
constexpr uint8_t k_MulticastBit = 0x01;
constexpr int k_EthernetUnit = 0;

void yieldTask() { Thread::yield(); }

}  // namespace

int64_t realTimeSince1601() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * static_cast<int64_t>(CallQPC::k_UnitsPerSecond) +
           now.tv_nsec / k_NanosecondsPerUnit + k_UnixEpochSince1601;
}

const GuidSources& systemGuidSources() {
    static const GuidSources s_sources = {zqTimestamp64, zqTimestampFreq, realTimeSince1601,
                                          sysEnetAddrGet, yieldTask};
    return s_sources;
}

GuidMaker::GuidMaker(const GuidSources& sources) noexcept : m_sources(sources) {}

// The counter in units plus the offset, in unsigned arithmetic: the sum is
// the real time in units, which is positive for any date after 1601.
uint64_t GuidMaker::now() const {
    return qpc.toUnits(m_sources.counter()) + static_cast<uint64_t>(offsetQPC);
}

void GuidMaker::chooseNode() {
    if (m_sources.ethernetAddress(k_EthernetUnit, m_node) == OK) return;
    // No address to be had: a random node, marked as no card's by the
    // multicast bit, as RFC 4122 allows.
    uint64_t bits = 0;
    try {
        std::random_device device;
        bits = (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No random source: the time of the first call is unlikely to be
        // another board's too.
    }
    bits ^= static_cast<uint64_t>(baseFT) ^ (static_cast<uint64_t>(rand()) << 16);
    for (int i = 0; i < 6; ++i) m_node[i] = static_cast<uint8_t>(bits >> (8 * i));
    m_node[0] |= k_MulticastBit;
}

GUID GuidMaker::make() {
    if (!m_started) {
        qpc = CallQPC(m_sources.frequency());
        baseFT = m_sources.realTime();
        offsetQPC =
            static_cast<int64_t>(static_cast<uint64_t>(baseFT) - qpc.toUnits(m_sources.counter()));
        chooseNode();
        m_started = true;
    }
    if (last == 0) {
        const unsigned first = static_cast<unsigned>(rand());
        const unsigned second = static_cast<unsigned>(rand());
        clock_seq = static_cast<uint16_t>((((first << 8) & 0xFF00u) + (second & 0xFFu)) &
                                          k_ClockSequenceMask);
        last = now() - 1;
    }
    uint64_t t = now();
    while (t == last) {
        m_sources.yield();
        t = now();
    }
    if (t < last) clock_seq = static_cast<uint16_t>((clock_seq + 1) & k_ClockSequenceMask);
    last = t;

    const uint64_t u = t + k_GregorianOffset;
    GUID guid;
    guid.Data1 = static_cast<uint32_t>(u);
    guid.Data2 = static_cast<uint16_t>(u >> 32);
    guid.Data3 = static_cast<uint16_t>(((u >> 48) & k_TimeHighMask) | k_Version1);
    guid.Data4[0] = static_cast<uint8_t>((clock_seq >> 8) | k_VariantRfc4122);
    guid.Data4[1] = static_cast<uint8_t>(clock_seq);
    for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = m_node[i];
    return guid;
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
