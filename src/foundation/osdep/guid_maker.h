// The version-1 (time-based) GUIDs of RFC 4122, with the state they need
// between calls.  MakeGUID keeps one of these for the module's life; tests
// make their own, on a clock of their own.
//
// The timestamp is the high-resolution counter, in 100-nanosecond units,
// anchored once to the real-time clock at the first call: later changes of
// the real-time clock do not move it.  Two GUIDs of one maker never carry
// the same timestamp (a call within the same unit as the previous GUID
// yields the processor until the counter moves on), and a timestamp that
// goes backwards moves the clock sequence on instead.
//
// The node is the Ethernet address of unit 0, read at the first call; when
// there is none, six random bytes with the multicast bit set (which no
// Ethernet address has), kept for the maker's life.
#ifndef VKSUTILS_FOUNDATION_OSDEP_GUID_MAKER_H
#define VKSUTILS_FOUNDATION_OSDEP_GUID_MAKER_H

#include <stdint.h>

#include "foundation/osdep/call_qpc.h"
#include "vksutils/vkstypes.h"
#include "zqrt/zqrt_types.h"

namespace zq {
namespace vyn {
namespace osdep {

// Where a maker's time and node come from.
struct GuidSources {
    uint64_t (*counter)();    // a counter that never decreases
    uint64_t (*frequency)();  // its ticks per second
    int64_t (*realTime)();    // 100-nanosecond units since 1601-01-01 UTC
    STATUS (*ethernetAddress)(int unit, unsigned char* address);  // six bytes
    void (*yield)();                                              // gives the processor away
};

// zqTimestamp64, zqTimestampFreq, the real-time clock, sysEnetAddrGet and
// Thread::yield.
const GuidSources& systemGuidSources();

// The real-time clock in 100-nanosecond units since 1601-01-01 00:00 UTC.
int64_t realTimeSince1601();

class GuidMaker {
public:
    // 100-nanosecond units from 1582-10-15 (RFC 4122's epoch) to 1601-01-01.
    static constexpr uint64_t k_GregorianOffset = 5748192000000000ull;
    static constexpr uint16_t k_ClockSequenceMask = 0x3FFF;

    explicit GuidMaker(const GuidSources& sources = systemGuidSources()) noexcept;

    // A new GUID.  Not safe on two tasks at once: callers serialise.
    GUID make();

private:
    uint64_t now() const;
    void chooseNode();

    GuidSources m_sources;
    bool m_started = false;
    CallQPC qpc;
    int64_t baseFT = 0;     // real time at the first call
    int64_t offsetQPC = 0;  // baseFT less the counter at the first call
    uint64_t last = 0;      // the previous GUID's timestamp; 0 before the first
    uint16_t clock_seq = 0;
    uint8_t m_node[6] = {};
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_GUID_MAKER_H
