// Text between the widths: widening, narrowing, locales.

#include "foundation/osdep/text_conversion.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/exception.h"

namespace {

using namespace zq::vyn;
using namespace zq::vyn::osdep;

// Locale names must match exactly, including case: "US-ASCII" is accepted and "us-ascii" is not.
TEST(TextConversion, OnlyTheTwoKnownLocales) {
    const char bytes[] = "ab";
    const WCHAR units[] = {u'a', u'b', 0};
    for (const char* locale : {"", "US-ASCII"}) {
        // The caller owns the returned array and must free it with delete[], which this unique_ptr
        // does.
        std::unique_ptr<WCHAR[]> wide(AnsiToWide(bytes, bytes + 2, locale));
        EXPECT_EQ(wide[1], u'b');
        std::unique_ptr<char[]> narrow(WideToAnsi(units, locale));
        EXPECT_STREQ(narrow.get(), "ab");
    }
    for (const char* locale : {"C", "us-ascii", "en_US.UTF-8", " ", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(locale ? locale : "(null)");
        // The locale is checked even when there is nothing to convert, so an empty range or null
        // text does not hide a bad name.
        EXPECT_THROW(AnsiToWide(bytes, bytes, locale), exception::InvalidLocale);  // empty input
        EXPECT_THROW(AnsiToWide(bytes, 2u, locale), exception::InvalidLocale);
        EXPECT_THROW(WideToAnsi(units, units, locale), exception::InvalidLocale);
        EXPECT_THROW(WideToAnsi(static_cast<const WCHAR*>(nullptr), locale),
                     exception::InvalidLocale);
    }
}

TEST(TextConversion, WidensEveryByteToItsOwnValue) {
    // Bytes from 0x80 up are negative where char is signed. Sign extension would turn 0xE9 into
    // 0xFFE9 instead of 0x00E9.
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    WCHAR* text = nullptr;
    WCHAR* terminator = nullptr;
    AnsiToWide(bytes, bytes + 256, "", text, terminator);
    std::unique_ptr<WCHAR[]> owned(text);
    ASSERT_EQ(terminator, text + 256);
    EXPECT_EQ(*terminator, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(text[i], static_cast<WCHAR>(i)) << i;

    // And back: every unit up to 0xFF is kept.
    char* narrow = nullptr;
    char* end = nullptr;
    WideToAnsi(text, terminator, "", narrow, end);
    std::unique_ptr<char[]> ownedNarrow(narrow);
    ASSERT_EQ(end, narrow + 256);
    EXPECT_EQ(*end, 0);
    // The text begins with a zero byte, so a string comparison would stop before checking
    // anything.
    EXPECT_EQ(memcmp(narrow, bytes, 256), 0);
}

TEST(TextConversion, NarrowingMarksUnitsAboveLatin1) {
    // 0x0100 is the first unit that does not fit a byte; plain truncation would make it a zero and
    // end the text early. The surrogates are marked one by one, giving four marks in all.
    const WCHAR units[] = {0x00E9, 0x20AC, 0xD83D, 0xDE00, 0x0100, u'z', 0};
    std::unique_ptr<char[]> narrow(WideToAnsi(units, ""));
    EXPECT_STREQ(narrow.get(), "\xE9????z");
    std::unique_ptr<char[]> part(WideToAnsi(units + 1, units + 2, "US-ASCII"));
    EXPECT_STREQ(part.get(), "?");
    std::unique_ptr<char[]> none(WideToAnsi(static_cast<const WCHAR*>(nullptr), ""));
    EXPECT_STREQ(none.get(), "");
}

TEST(TextConversion, CountLimitStopsAtTheFirstZeroByte) {
    const char bytes[] = {'a', '\xE9', 0, 'b'};
    const struct {
        uint32_t limit;
        uint32_t length;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {0xFFFFFFFFu, 2}};
    // The count is only an upper limit: 1 cuts the text after 'a', while 3 and above all stop at
    // the zero in index 2 and never reach 'b'.
    for (const auto& c : cases) {
        std::unique_ptr<WCHAR[]> wide(AnsiToWide(bytes, c.limit, ""));
        uint32_t length = 0;
        while (wide[length]) ++length;
        EXPECT_EQ(length, c.length) << c.limit;
    }
    // Here the limit ends the text, not a zero byte, and the result is still terminated.
    std::unique_ptr<WCHAR[]> e9(AnsiToWide(bytes + 1, 1u, ""));
    EXPECT_EQ(e9[0], 0x00E9);
    EXPECT_EQ(e9[1], 0);
    std::unique_ptr<WCHAR[]> none(AnsiToWide(nullptr, 4u, ""));
    EXPECT_EQ(none[0], 0);
}

// With a range the end pointer alone sets the length, so these bytes give 3 units, where the
// counted form would stop after 1. Callers need the returned terminator to find the real end.
TEST(TextConversion, RangesKeepZeroUnits) {
    const char bytes[] = {'a', 0, 'b'};
    WCHAR* text = nullptr;
    WCHAR* terminator = nullptr;
    AnsiToWide(bytes, bytes + 3, "", text, terminator);
    std::unique_ptr<WCHAR[]> owned(text);
    EXPECT_EQ(terminator - text, 3);
    EXPECT_EQ(text[2], u'b');
}

}  // namespace
