// The little-endian wire forms of both string widths.

#include "foundation/string_base.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/exception.h"
#include "string_test_support.h"

namespace {

using namespace zq::vyn;
using Bytes = std::vector<uint8_t>;

// Offers the writer exactly room bytes and returns only those it wrote, so a test can pass the
// exact size of a form to prove that it fits without slack. An exception from serialize() passes
// through to the caller.
template <typename S>
Bytes serialized(const S& s, size_t room) {
    Bytes buffer(room, 0xEE);
    uint8_t* cursor = buffer.data();
    s.serialize(cursor, buffer.data() + buffer.size());
    // serialize() moves the cursor past its last byte, so this cuts off the 0xEE filler behind the
    // form.
    buffer.resize(static_cast<size_t>(cursor - buffer.data()));
    return buffer;
}

// Reads one form into a fresh string. Bytes after the form are not an error here, so callers that
// care check consumed.
template <typename S>
S deserialized(const Bytes& bytes, size_t* consumed = nullptr) {
    S s;
    const uint8_t* cursor = bytes.data();
    s.deserialize(cursor, bytes.data() + bytes.size());
    if (consumed) *consumed = static_cast<size_t>(cursor - bytes.data());
    return s;
}

TEST(WideWireForm, ByteCountThenUtf8) {
    const WCHAR units[] = {u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0};
    const WideString s(units);
    // The count is 1 + 2 + 3 + 3 + 3 = 12 bytes, not 5 units. Each surrogate is written as its own
    // three-byte sequence, where standard UTF-8 would join the pair into four bytes.
    const Bytes expected = {12,   0,    0,    0,    'A',  0xC3, 0xA9, 0xE2,
                            0x82, 0xAC, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80};
    const Bytes form = serialized(s, 64);
    EXPECT_EQ(form, expected);

    size_t consumed = 0;
    const WideString back = deserialized<WideString>(form, &consumed);
    EXPECT_EQ(consumed, 16u);
    EXPECT_EQ(back.compare(s), 0);  // surrogates included
    // Capacity follows the 5 decoded units, not the 12 bytes announced by the count.
    EXPECT_EQ(back.capacity(), 5u);

    EXPECT_EQ(serialized(WideString(), 4), Bytes({0, 0, 0, 0}));
    EXPECT_TRUE(deserialized<WideString>(Bytes({0, 0, 0, 0})).empty());
}

TEST(NarrowWireForm, CountWithTerminatorThenText) {
    const NarrowString s("ab");
    // Unlike the wide form, the narrow count includes the terminator: 2 characters + 1 = 3, and
    // even an empty string writes a count of 1 and a zero byte.
    EXPECT_EQ(serialized(s, 7), Bytes({3, 0, 0, 0, 'a', 'b', 0}));
    EXPECT_EQ(serialized(NarrowString(), 5), Bytes({1, 0, 0, 0, 0}));
    // The explicit length keeps the inner zero, so the count is 3 + 1 = 4 and the reader must go
    // by the count, not by the first zero.
    const char withNul[] = {'x', 0, 'y'};
    const Bytes form = serialized(NarrowString(withNul, 3), 8);
    EXPECT_EQ(form, Bytes({4, 0, 0, 0, 'x', 0, 'y', 0}));
    size_t consumed = 0;
    const NarrowString back = deserialized<NarrowString>(form, &consumed);
    EXPECT_EQ(consumed, 8u);
    EXPECT_EQ(back.size(), 3u);
    EXPECT_EQ(back.compare(NarrowString(withNul, 3)), 0);
}

TEST(WireForms, WriterChecksTheWholeFormFirst) {
    const WideString wide(u"\u20AC\u20AC");  // 4 + 6 bytes
    const NarrowString narrow("abc");      // 3 + 5 bytes
    EXPECT_EQ(serialized(wide, 10).size(), 10u);
    EXPECT_EQ(serialized(narrow, 8).size(), 8u);

    // Nine bytes are one too few for the wide form, yet the count alone would fit. The untouched
    // filler shows that nothing is written before the whole size is known to fit.
    Bytes buffer(9, 0xEE);
    uint8_t* cursor = buffer.data();
    EXPECT_THROW(wide.serialize(cursor, buffer.data() + 9), exception::BufferOverflow);
    EXPECT_EQ(cursor, buffer.data());
    EXPECT_EQ(buffer, Bytes(9, 0xEE));
    buffer.resize(7);
    EXPECT_THROW(narrow.serialize(cursor = buffer.data(), buffer.data() + 7),
                 exception::BufferOverflow);
    EXPECT_EQ(buffer, Bytes(7, 0xEE));
}

TEST(WireForms, ReaderRefusesTruncatedAndMalformedForms) {
    // The huge count guards the bounds check against wrapping: 0xFFFFFFFF + 4 is 3 in 32 bits,
    // which would seem to fit in the 5 bytes given. A narrow count of 0 is refused because the
    // terminator alone makes it 1.
    const struct {
        const char* form;
        Bytes bytes;
        bool wide;
    } truncated[] = {
        {"no count", {}, true},
        {"short count", {2, 0, 0}, true},
        {"short text", {3, 0, 0, 0, 'a', 'b'}, true},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, true},
        {"narrow without count", {1, 0}, false},
        {"narrow short text", {4, 0, 0, 0, 'a', 'b', 0}, false},
        {"narrow N = 0", {0, 0, 0, 0}, false},
        {"narrow without its zero", {3, 0, 0, 0, 'a', 'b', 'c'}, false},
    };
    for (const auto& c : truncated) {
        SCOPED_TRACE(c.form);
        const uint8_t* cursor = c.bytes.data();
        const uint8_t* end = c.bytes.data() + c.bytes.size();
        if (c.wide) {
            // The old text must survive a failed read, so the target starts out non-empty.
            WideString s(u"kept");
            EXPECT_THROW(s.deserialize(cursor, end), exception::DeserializationError);
            EXPECT_EQ(s.compare(WideString(u"kept")), 0);
        } else {
            NarrowString s("kept");
            EXPECT_THROW(s.deserialize(cursor, end), exception::DeserializationError);
            EXPECT_EQ(s.compare(NarrowString("kept")), 0);
        }
        // A refused form leaves the cursor at its start, even where the count itself could be
        // read.
        EXPECT_EQ(cursor, c.bytes.data());
    }

    // Bytes that are there but are not UTF-8.
    const Bytes invalid = {3, 0, 0, 0, 'a', 0xC3, 'b'};
    // The count matches the 3 bytes present, so only decoding can fail: 0xC3 needs a continuation
    // byte and 'b' is none. The valid 'a' before it must not reach the string.
    WideString s(u"kept");
    const uint8_t* cursor = invalid.data();
    EXPECT_THROW(s.deserialize(cursor, invalid.data() + invalid.size()), exception::InvalidSequence);
    EXPECT_EQ(s.compare(WideString(u"kept")), 0);
    EXPECT_EQ(cursor, invalid.data());
}

TEST(WireForms, ReaderAppliesTheFitRuleAndTakesWritableCursors) {
    // Two forms back to back, 4 + 3 = 7 and 4 + 2 = 6 bytes, read below with one cursor.
    Bytes forms = serialized(WideString(u"abc"), 7);
    const Bytes second = serialized(WideString(u"de"), 6);
    forms.insert(forms.end(), second.begin(), second.end());

    // Starting with 100 units shows both sides of the rule: the large buffer is given up for one
    // of 3 units, while the 2 units read next keep that capacity of 3.
    WideString s(100, u'x');
    uint8_t* cursor = forms.data();
    s.deserialize(cursor, forms.data() + forms.size());
    EXPECT_EQ(s.compare(WideString(u"abc")), 0);
    EXPECT_EQ(s.capacity(), 3u);
    EXPECT_EQ(cursor, forms.data() + 7);
    s.deserialize(cursor, forms.data() + forms.size());
    EXPECT_EQ(s.compare(WideString(u"de")), 0);
    EXPECT_EQ(s.capacity(), 3u);
    EXPECT_EQ(cursor, forms.data() + forms.size());

    // The narrow count on the wire is 4, but the capacity leaves out the terminator and ends at 3.
    NarrowString n(40, 'x');
    const Bytes narrow = serialized(NarrowString("abc"), 8);
    const uint8_t* in = narrow.data();
    n.deserialize(in, narrow.data() + narrow.size());
    EXPECT_STREQ(n.c_str(), "abc");
    EXPECT_EQ(n.capacity(), 3u);
}

}  // namespace
