// Byte cursors: the bounds checks and the little-endian byte order.

#include "foundation/little_endian.h"

#include <gtest/gtest.h>

#include "foundation/exception.h"

namespace {

using namespace zq::vyn;

TEST(BoundsChecks, PassExactlyUpToTheEnd) {
    uint8_t buffer[8] = {};
    const uint8_t* end = buffer + 8;
    // A count of zero fits even at the very end. With offset 7 and the largest 64-bit count,
    // adding first would wrap round to 6 and seem to fit in 8, so the count has to be compared
    // with the room left, which is 1.
    const struct {
        uint32_t offset;
        uint64_t count;
        bool fits;
    } cases[] = {
        {0, 8, true}, {0, 9, false}, {8, 0, true}, {8, 1, false},
        {3, 5, true}, {3, 6, false}, {0, 0xFFFFFFFFull, false}, {7, 0xFFFFFFFFFFFFFFFFull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.count);
        if (c.fits) {
            EXPECT_NO_THROW(checkWriteBounds(buffer + c.offset, c.count, end));
            EXPECT_NO_THROW(checkReadBounds(buffer + c.offset, c.count, end));
        } else {
            EXPECT_THROW(checkWriteBounds(buffer + c.offset, c.count, end),
                         exception::BufferOverflow);
            EXPECT_THROW(checkReadBounds(buffer + c.offset, c.count, end),
                         exception::DeserializationError);
        }
    }
}

TEST(ByteCursor, WritesAndReadsLittleEndian) {
    // 4, 2, 1 and 4 bytes make 11, so the last transfer has to succeed with no room to spare.
    uint8_t buffer[11] = {};
    uint8_t* out = buffer;
    putUInt32LE(out, buffer + sizeof buffer, 0x11223344u);
    putUInt16LE(out, buffer + sizeof buffer, 0x5566u);
    putUInt8(out, buffer + sizeof buffer, 0x77u);
    putBytes(out, buffer + sizeof buffer, "abcd", 4);
    EXPECT_EQ(out, buffer + sizeof buffer);
    const uint8_t expected[] = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x77, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(memcmp(buffer, expected, sizeof expected), 0);

    const uint8_t* in = buffer;
    EXPECT_EQ(getUInt32LE(in, buffer + sizeof buffer), 0x11223344u);
    EXPECT_EQ(getUInt16LE(in, buffer + sizeof buffer), 0x5566u);
    EXPECT_EQ(getUInt8(in, buffer + sizeof buffer), 0x77u);
    char text[4];
    getBytes(in, buffer + sizeof buffer, text, 4);
    EXPECT_EQ(memcmp(text, "abcd", 4), 0);
    EXPECT_EQ(in, buffer + sizeof buffer);

    // The getters also take a cursor to writable bytes and advance it in the same way.
    uint8_t* writable = buffer;
    EXPECT_EQ(getUInt32LE(writable, buffer + sizeof buffer), 0x11223344u);
    EXPECT_EQ(writable, buffer + 4);
}

TEST(ByteCursor, FailedTransferLeavesCursorAndBufferAlone) {
    uint8_t buffer[3] = {1, 2, 3};
    uint8_t* out = buffer;
    // Four bytes are wanted and three remain. The check has to cover the whole number before any
    // byte is stored, or the buffer would begin with 0xFF.
    EXPECT_THROW(putUInt32LE(out, buffer + 3, 0xFFFFFFFFu), exception::BufferOverflow);
    EXPECT_EQ(out, buffer);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);

    // One byte is left where two are needed; the cursor must stay put so that a caller can tell
    // where reading failed.
    const uint8_t* in = buffer + 2;
    EXPECT_THROW(getUInt16LE(in, buffer + 3), exception::DeserializationError);
    EXPECT_EQ(in, buffer + 2);
}

}  // namespace
