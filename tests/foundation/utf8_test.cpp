// UTF-8 decoding and encoding of 16-bit text.

#include "foundation/utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/exception.h"
#include "foundation/string_base.h"

namespace {

using namespace zq::vyn;
using Bytes = std::vector<uint8_t>;
using Units = std::vector<WCHAR>;

// The units of a decoded text; the input sits in a block of exactly its own
// size, so a read past the count shows under the address sanitizer.
Units decode(const Bytes& bytes) {
    // An empty input still gets a one-byte block, so the functions under test see a real pointer
    // with count 0; a null pointer has a test of its own.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) memcpy(exact.get(), bytes.data(), bytes.size());
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    // The measuring call comes first, so invalid bytes already raise here, and the input block is
    // freed by its unique_ptr as the exception leaves.
    const uint32_t length = Utf8ToWideLength(exact.get(), count);
    std::unique_ptr<WCHAR[]> text(Utf8ToWide(exact.get(), count));
    // The terminator lies just after the counted units, so the returned array must hold length + 1
    // units, even for the empty text.
    EXPECT_EQ(text[length], 0);
    // Built from the count and not up to a terminator, so a zero unit inside the text is kept: the
    // bytes 00 7F give two units.
    return Units(text.get(), text.get() + length);
}

// The mirror of decode(). The range is given by two pointers, which for an empty vector may both
// be null.
Bytes encode(const Units& units) {
    const WCHAR* first = units.data();
    const WCHAR* last = first + units.size();
    std::unique_ptr<char[]> text(WideToUtf8(first, last));
    const uint32_t length = WideToUtf8Length(first, last);
    EXPECT_EQ(text[length], 0);
    return Bytes(text.get(), text.get() + length);
}

// The cases take both ends of the range that each sequence length covers. For E2 82 AC the payload
// bits are 2, 02 and 2C, and 0x2000 + 0x80 + 0x2C gives 0x20AC.
TEST(Utf8Decoding, ValidSequences) {
    const struct {
        Bytes bytes;
        Units units;
    } cases[] = {
        {{'a', 'b'}, {u'a', u'b'}},
        {{0x00, 0x7F}, {0x0000, 0x007F}},
        {{0xC2, 0x80}, {0x0080}},
        {{0xC3, 0xA9}, {0x00E9}},
        {{0xDF, 0xBF}, {0x07FF}},
        {{0xE0, 0xA0, 0x80}, {0x0800}},
        {{0xE2, 0x82, 0xAC}, {0x20AC}},
        {{0xED, 0xA0, 0x80}, {0xD800}},  // an encoded surrogate is taken as it is
        {{0xED, 0xB8, 0x80}, {0xDE00}},
        {{0xEF, 0xBF, 0xBF}, {0xFFFF}},
        {{'x', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 'y'}, {u'x', 0x00E9, 0x20AC, u'y'}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.units) << testing::PrintToString(c.bytes);
    }
}

// An overlong form is refused even though its bits give a value: C1 BF would be 0x7F and E0 9F BF
// would be 0x7FF, which shorter sequences already cover. Four-byte sequences are refused as well,
// since a character beyond 0xFFFF does not fit one unit.
TEST(Utf8Decoding, InvalidSequencesRaise) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"stray continuation", {0x80}},
        {"stray continuation after text", {'a', 'b', 0xBF}},
        {"overlong two bytes C0", {0xC0, 0x80}},
        {"overlong two bytes C1", {0xC1, 0xBF}},
        {"overlong three bytes", {0xE0, 0x80, 0x80}},
        {"overlong three bytes, top", {0xE0, 0x9F, 0xBF}},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}},
        {"lead FF", {0xFF}},
        {"lone lead at the end", {'a', 0xC3}},
        {"three-byte lead cut short", {0xE2, 0x82}},
        {"second byte not a continuation", {0xC3, 'A'}},
        {"third byte not a continuation", {0xE2, 0x82, 'A'}},
        {"second of three not a continuation", {0xE2, 0xC3, 0xA9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(decode(c.bytes), exception::InvalidSequence);
        EXPECT_THROW(Utf8ToWideLength(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
                     exception::InvalidSequence);
    }
}

TEST(Utf8Decoding, NeverReadsPastTheCount) {
    // The bytes after the count would complete the sequence.
    const uint8_t bytes[] = {'a', 0xC3, 0xA9};
    // With a count of 2 the text ends on the lead C3, so the A9 behind it must not be used to
    // complete the unit.
    EXPECT_THROW(Utf8ToWide(bytes, 2), exception::InvalidSequence);
    const uint8_t three[] = {0xE2, 0x82, 0xAC};
    EXPECT_THROW(Utf8ToWideLength(three, 2), exception::InvalidSequence);
    // A count of 0 is the empty text and not a sequence cut short.
    EXPECT_EQ(Utf8ToWideLength(three, 0), 0u);
}

TEST(Utf8Decoding, NullOrEmptyInputIsTheEmptyText) {
    // The null pointer wins over the count of 5, and the caller still gets an array that it must
    // delete. The cast gives nullptr one of the two pointer types that the function is called
    // with.
    std::unique_ptr<WCHAR[]> fromNull(Utf8ToWide(static_cast<const char*>(nullptr), 5));
    EXPECT_EQ(fromNull[0], 0);
    std::unique_ptr<WCHAR[]> fromEmpty(Utf8ToWide("abc", 0));
    EXPECT_EQ(fromEmpty[0], 0);
    EXPECT_EQ(Utf8ToWideLength(static_cast<const uint8_t*>(nullptr), 5), 0u);
}

// Each 16-bit unit is encoded alone, in one to three bytes. The pair D83D DE00 therefore takes six
// bytes and not the four-byte form, which the decoder would refuse.
TEST(Utf8Encoding, EveryUnitOnItsOwn) {
    const struct {
        Units units;
        Bytes bytes;
    } cases[] = {
        {{u'a'}, {'a'}},
        {{0x0000}, {0x00}},
        {{0x007F}, {0x7F}},
        {{0x0080}, {0xC2, 0x80}},
        {{0x00E9}, {0xC3, 0xA9}},
        {{0x07FF}, {0xDF, 0xBF}},
        {{0x0800}, {0xE0, 0xA0, 0x80}},
        {{0x20AC}, {0xE2, 0x82, 0xAC}},
        {{0xD83D, 0xDE00}, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},  // a pair stays two units
        {{0xFFFF}, {0xEF, 0xBF, 0xBF}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.units), c.bytes) << testing::PrintToString(c.units);
    }

    // The one-argument forms stop at the zero unit and leave it out of the length: 'a' takes one
    // byte and 0x20AC three, which makes 4. Null gives an empty string that is still owned by the
    // caller.
    const WCHAR terminated[] = {u'a', 0x20AC, 0};
    std::unique_ptr<char[]> text(WideToUtf8(terminated));
    EXPECT_STREQ(text.get(), "a\xE2\x82\xAC");
    EXPECT_EQ(WideToUtf8Length(terminated), 4u);
    std::unique_ptr<char[]> none(WideToUtf8(nullptr));
    EXPECT_STREQ(none.get(), "");
    EXPECT_EQ(WideToUtf8Length(nullptr), 0u);
}

TEST(Utf8RoundTrip, EveryUnitSurvives) {
    Units all;
    // The counter is wider than a unit, because a 16-bit one would wrap after 0xFFFF and the loop
    // would never end. Unit 0 comes first, so a round trip that stopped at a zero would return
    // nothing.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) all.push_back(static_cast<WCHAR>(unit));
    EXPECT_EQ(decode(encode(all)), all);
}

// Runs of ASCII go through a faster path; a non-ASCII unit or an invalid
// byte at any offset within or after such a run must still be seen.
TEST(Utf8RoundTrip, NonAsciiAtEveryOffsetOfAnAsciiRun) {
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            Units units(length, u'k');
            // Even offsets get a three-byte unit and odd ones a two-byte unit, so the ASCII after
            // it is shifted by two bytes or by one.
            units[at] = (at % 2) ? 0x00E9 : 0x20AC;
            const Bytes bytes = encode(units);
            EXPECT_EQ(decode(bytes), units) << length << "@" << at;

            // Here one byte stands for one unit, so the stray continuation byte sits at exactly
            // the offset under test.
            Bytes invalid(length, 'k');
            invalid[at] = 0x80;
            EXPECT_THROW(decode(invalid), exception::InvalidSequence) << length << "@" << at;
        }
    }
}

}  // namespace
