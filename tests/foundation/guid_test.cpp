// The foundation's Guid: its null value, the strict text form, the order of
// GUIDs and the wire form.

#include "foundation/guid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/exception.h"

namespace {

using zq::vyn::Guid;
using zq::vyn::WideString;
using zq::vyn::exception::BadGuidString;
using zq::vyn::exception::BufferOverflow;
using zq::vyn::exception::DeserializationError;

constexpr GUID k_zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Each of the 16 bytes differs from the others, so a swapped byte or field shows up in any
// comparison.
constexpr GUID k_sample = {
    0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

WideString wide(const char* text) { return WideString(text); }

// Keeps only the low byte of each unit, which is enough for the ASCII text of a GUID and lets
// gtest print it readably.
std::string narrow(const WideString& text) {
    std::string out;
    for (WCHAR unit : text) out.push_back(static_cast<char>(unit));
    return out;
}

TEST(Guid, NullIsItsOwnValueNotTheZeroGuid) {
    const Guid fresh;
    EXPECT_TRUE(fresh.isNull());
    // A default Guid holds this fixed, non-zero value, and isNull compares against it. The
    // all-zero GUID is therefore an ordinary value.
    EXPECT_EQ(narrow(fresh.toString()), "{5DCB1616-8ADE-4496-8D70-895D84034A17}");
    EXPECT_TRUE(Guid(Guid::k_null).isNull());

    const Guid zero(wide("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_TRUE(zero.value() == k_zero);
    EXPECT_FALSE(zero.isNull());
    EXPECT_FALSE(Guid(k_zero).isNull());

    // Guid may add no data to the 16 bytes of a GUID.
    EXPECT_EQ(sizeof(Guid), 16u);
    EXPECT_EQ(Guid::size(), 16u);
}

TEST(Guid, TextIsReadInEitherCaseAndWrittenInUpperCase) {
    const Guid lower(wide("{00112233-4455-6677-8899-aabbccddeeff}"));
    const Guid upper(u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    const Guid mixed(wide("{00112233-4455-6677-8899-aAbBcCdDeEfF}"));
    EXPECT_TRUE(lower.value() == k_sample);
    EXPECT_TRUE(lower == upper);
    EXPECT_TRUE(lower == mixed);
    EXPECT_EQ(narrow(lower.toString()), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // 32 hex digits, 4 dashes and 2 braces.
    EXPECT_EQ(lower.toString().size(), 38u);

    // Every field at its widest, and a round trip.
    const GUID wide_fields = {0xFEDCBA98, 0x7654, 0x3210, {0xF0, 0x0F, 1, 2, 3, 4, 5, 6}};
    // The small bytes show that leading zeros are written: 0x0F becomes 0F, and 1 to 6 become
    // 010203040506.
    EXPECT_EQ(narrow(Guid(wide_fields).toString()), "{FEDCBA98-7654-3210-F00F-010203040506}");
    EXPECT_TRUE(Guid(Guid(wide_fields).toString()).value() == wide_fields);
}

TEST(Guid, AnythingButTheExactFormIsRefused) {
    const char* const texts[] = {
        "{00112233-4455-6677-8899-AABBCCDDEEF}",    // 37
        "{00112233-4455-6677-8899-AABBCCDDEEFF0}",  // 39
        "{00112233-4455-6677-8899-AABBCCDDEEFF}x",  // 39, the form and more
        "00112233-4455-6677-8899-AABBCCDDEEFF",     // no braces
        "(00112233-4455-6677-8899-AABBCCDDEEFF)",   // other brackets
        "{00112233-4455-6677-8899-AABBCCDDEEFF ",   // no closing brace
        "{00112233_4455-6677-8899-AABBCCDDEEFF}",   // a dash replaced
        "{00112233-4455-6677-8899+AABBCCDDEEFF}",
        "{0011223-34455-6677-8899-AABBCCDDEEFF}",  // a dash moved
        "{00112233-4455-6677-8899-AABBCCDDEEFg}",  // g as a digit
        "{0011223G-4455-6677-8899-AABBCCDDEEFF}",  "{ 0112233-4455-6677-8899-AABBCCDDEEFF}",
        "{+0112233-4455-6677-8899-AABBCCDDEEFF}",  "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            Guid parsed(wide(text));
            // Reached only if the constructor accepts the text. It records the failure without
            // leaving the loop, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const BadGuidString& e) {
            EXPECT_STREQ(e.what(), "Badly formatted Guid string.");
        }
        // An existing Guid keeps its value.
        Guid kept(k_sample);
        // One of the texts is wrong only in its last digit, so fromString may not store fields
        // while it is still parsing.
        EXPECT_THROW(kept.fromString(wide(text)), BadGuidString);
        EXPECT_TRUE(kept.value() == k_sample);
    }

    // A unit whose low byte is a digit, an embedded zero, and no text at all.
    WideString beyond = wide("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // 0x0131 has the low byte 0x31, the digit 1. A parser that narrowed each unit before checking
    // it would accept this text.
    beyond[5] = static_cast<WCHAR>(0x0131);
    EXPECT_THROW(Guid{beyond}, BadGuidString);
    WideString embedded = wide("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // The length is still 38, so a check of the size alone would let this through.
    embedded[5] = 0;
    EXPECT_THROW(Guid{embedded}, BadGuidString);
    // The cast gives the null a pointer type to select by; it has to be refused like any malformed
    // text, not read.
    EXPECT_THROW(Guid(static_cast<const WCHAR*>(nullptr)), BadGuidString);

    Guid kept(k_sample);
    kept.fromString(u"{5DCB1616-8ADE-4496-8D70-895D84034A17}");
    // Being null depends on the value alone, so parsing the null value's text makes a null Guid.
    EXPECT_TRUE(kept.isNull());
}

TEST(Guid, OrderIsFieldByFieldAsUnsignedNumbers) {
    // In most pairs the later fields favour the lesser side, so the first differing field must
    // decide. The 7F and 80 pairs catch signed comparison. Comparing raw memory would fail the
    // last pair on a little-endian machine: 000001FF is stored as FF 01 00 00 and 00000200 as 00
    // 02 00 00, which reverses them.
    const struct {
        const char* less;
        const char* greater;
    } cases[] = {
        {"{00000001-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{00000002-0000-0000-0000-000000000000}"},
        {"{00000001-0000-0000-0000-000000000000}", "{00000001-0000-0000-0000-000000000001}"},
        {"{7FFFFFFF-0000-0000-0000-000000000000}", "{80000000-0000-0000-0000-000000000000}"},
        {"{00000000-7FFF-FFFF-0000-000000000000}", "{00000000-8000-0000-0000-000000000000}"},
        {"{00000000-0000-7FFF-FFFF-000000000000}", "{00000000-0000-8000-0000-000000000000}"},
        {"{00000000-0000-0000-7FFF-FFFFFFFFFFFF}", "{00000000-0000-0000-8000-000000000000}"},
        {"{00000000-0000-0000-0001-FFFFFFFFFFFF}", "{00000000-0000-0000-0100-000000000000}"},
        {"{00000000-0000-0000-0000-00000000007F}", "{00000000-0000-0000-0000-000000000080}"},
        // Data1 decides before Data2 although its low byte is smaller.
        {"{000001FF-FFFF-0000-0000-000000000000}", "{00000200-0000-0000-0000-000000000000}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.less);
        const Guid a(wide(c.less));
        const Guid b(wide(c.greater));
        // x and y exercise the operators on plain GUIDs, a and b those on Guid; the two sets must
        // agree.
        const GUID& x = a.value();
        const GUID& y = b.value();
        EXPECT_TRUE(x < y);
        EXPECT_FALSE(y < x);
        EXPECT_FALSE(x == y);
        EXPECT_TRUE(x != y);
        EXPECT_TRUE(x <= y && y >= x && y > x);
        EXPECT_TRUE(a < b);
        EXPECT_FALSE(b < a);
        EXPECT_TRUE(a != b);
        // A value must not be less than itself, or std::map could not recognise equal keys.
        EXPECT_FALSE(x < x);
        EXPECT_TRUE(x == x);
        EXPECT_TRUE(a == Guid(x));
    }

    // As keys of a map, in that order.
    std::map<GUID, int> byGuid;
    // Inserted out of order, with the zero GUID given twice. Three entries must remain, and the
    // walk must meet 1, 2, 3: zero, then 00000002, then the sample's 00112233.
    byGuid[Guid(wide("{00000002-0000-0000-0000-000000000000}")).value()] = 2;
    byGuid[k_sample] = 3;
    byGuid[k_zero] = 1;
    byGuid[k_zero] = 1;
    ASSERT_EQ(byGuid.size(), 3u);
    int expected = 1;
    for (const auto& entry : byGuid) EXPECT_EQ(entry.second, expected++);
}

TEST(Guid, CopyAssignAndSwapMoveTheSixteenBytes) {
    Guid a(k_sample);
    Guid b;
    const Guid copy(a);
    EXPECT_TRUE(copy == a);
    // b is still null here, so the exchange shows on both sides.
    b.swap(a);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.value() == k_sample);
    // Unqualified, so the free swap is found through the types of its arguments.
    swap(a, b);
    EXPECT_TRUE(a.value() == k_sample);
    b = a;
    EXPECT_TRUE(b == a);
    // A plain GUID can be assigned to a Guid, and a few lines on a Guid binds to a plain GUID
    // reference.
    b = k_zero;
    EXPECT_TRUE(b.value() == k_zero);
    const GUID& plain = a;
    EXPECT_TRUE(plain == k_sample);
}

TEST(Guid, WireFormIsLittleEndianFieldsThenTheBytes) {
    // Data1, 0x00112233, goes out as 33 22 11 00, and Data2 and Data3 are reversed likewise. The
    // eight bytes of Data4 keep their order.
    const uint8_t expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    uint8_t buffer[20] = {};
    // Starting at offset 2 leaves spare bytes on both sides of the 16 written. Bytes 1 and 18 must
    // still be zero afterwards, and the cursor must stop at 18.
    uint8_t* cursor = buffer + 2;
    Guid(k_sample).serialize(cursor, buffer + 18);
    EXPECT_EQ(cursor, buffer + 18);
    EXPECT_EQ(0, memcmp(buffer + 2, expected, 16));
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[18], 0);

    Guid read;
    const uint8_t* in = buffer + 2;
    read.deserialize(in, buffer + 18);
    EXPECT_EQ(in, buffer + 18);
    EXPECT_TRUE(read.value() == k_sample);

    Guid writable;
    // A pointer to writable bytes cannot bind to a reference to a const uint8_t pointer, so this
    // cursor type needs its own check.
    uint8_t* position = buffer + 2;
    writable.deserialize(position, buffer + 18);
    EXPECT_EQ(position, buffer + 18);
    EXPECT_TRUE(writable.value() == k_sample);
}

TEST(Guid, ShortBuffersRaiseAndTouchNothing) {
    uint8_t buffer[16];
    // A pattern that is neither zero nor the sample's bytes makes a stray write visible.
    memset(buffer, 0xA5, sizeof buffer);
    uint8_t* cursor = buffer;
    // One byte too few. The room has to be checked before the first byte goes out, since both the
    // cursor and the buffer must stay as they were.
    EXPECT_THROW(Guid(k_sample).serialize(cursor, buffer + 15), BufferOverflow);
    EXPECT_EQ(cursor, buffer);
    for (uint8_t byte : buffer) EXPECT_EQ(byte, 0xA5);

    // Starts from the sample, so fields taken from the 0xA5 bytes before the failure would show.
    Guid read(k_sample);
    const uint8_t* in = buffer;
    EXPECT_THROW(read.deserialize(in, buffer + 15), DeserializationError);
    EXPECT_EQ(in, buffer);
    EXPECT_TRUE(read.value() == k_sample);
    // An empty range must raise too.
    EXPECT_THROW(read.deserialize(in, buffer), DeserializationError);
}

TEST(Guid, NewGuidsAreTimeBased) {
    // The createNew argument asks for a fresh GUID; without it the constructor gives the null
    // value.
    const Guid a(Guid::createNew);
    const Guid b(Guid::createNew);
    EXPECT_FALSE(a.isNull());
    EXPECT_TRUE(a != b);
    // The top four bits of Data3 hold the version, 1 for time-based. The top two bits of Data4's
    // first byte hold the variant, binary 10, hence 2.
    EXPECT_EQ(a.value().Data3 >> 12, 1);
    EXPECT_EQ(a.value().Data4[0] >> 6, 2);
}

}  // namespace
