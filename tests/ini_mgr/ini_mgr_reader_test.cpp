// The INI manager's dialect: what a text reads as, and where reading stops.
// Each case gives the text, whether it reads to its end, and the document
// that results in its saved form.

#include <gtest/gtest.h>

#include <string>

#include "ini_mgr/dialect/ini_mgr_document.h"
#include "vksutils/vkstypes.h"

namespace {

// One row of the table below. The text is a std::string rather than a C string because two rows
// carry a zero byte, which only an explicit length of 17 keeps in the text.
struct ReadCase {
    const char* name;
    std::string text;
    int32_t result;
    // Compared after a failed read as well: entries completed before the stop stay, so a text cut
    // off in the word "half" behind k = v still saves k.
    std::string saved;
};

// GoogleTest finds this by argument lookup and prints the short name; without it a failure would
// dump the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// The longest word and the longest value that still read. The rows that add one more character,
// 256 and 1025, expect E_FAIL and lose only the entry that is too long.
const std::string k_Word255(255, 'w');
const std::string k_Value1024(1024, 'v');
// 1000 characters, so that a second piece of 21 gives a joined run of 1021, which reads, and one
// of 22 gives 1022, which stops the reading with the first piece kept under A.
const std::string k_Piece(1021 - 21, 'p');

class IniMgrRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniMgrRead, GivesTheDocument) {
    const ReadCase& c = GetParam();
    IniMgrSections sections;
    EXPECT_EQ(iniMgrRead(c.text.data(), c.text.size(), sections), c.result);
    // Sections and keys come out sorted with normal spacing, so the expected text often differs
    // from the input even where reading succeeds.
    EXPECT_EQ(iniMgrWrite(sections), c.saved);
}

// Limits are tried on both sides. A header counts its brackets: 254 letters make a word of 256 and
// fail. Pieces such as ALine0001 and ALine0002 join into one entry A when another entry, a header
// or the end follows; the run takes the name of its last piece, and a quoted first piece keeps the
// whole quoted even if the next is bare. A bare Line0001 has no name in front and stays an
// ordinary key. The row names become test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniMgrRead,
    testing::Values(
        ReadCase{"Empty", "", S_OK, ""},
        ReadCase{"SavedFormReadsBack", "[R]\nx = 1\n[S]\na = \"two words\"\nb = 3\n", S_OK,
                 "[R]\nx = 1\n[S]\na = \"two words\"\nb = 3\n"},
        ReadCase{"SortsSectionsAndKeys", "[b]\nz = 1\ny = 2\n[a]\nk = v\n", S_OK,
                 "[a]\nk = v\n[b]\ny = 2\nz = 1\n"},
        ReadCase{"NothingBehindEquals", "[S]\nempty =\nnext = 1\n", S_OK,
                 "[S]\nempty = \nnext = 1\n"},
        ReadCase{"SpacesOnlyAreSkippedBehindEquals", "[S]\nk =   \tv w \n", S_OK,
                 "[S]\nk = \tv w \n"},
        ReadCase{"CrLfEndsLines", "[S]\r\nk = v\r\nq = \"two words\"\r\nempty =\r\n", S_OK,
                 "[S]\nempty = \nk = v\nq = \"two words\"\n"},
        ReadCase{"CrLfEndsPieces", "[S]\r\nALine0001 = \"ab\"\r\nALine0002 = cd\r\n", S_OK,
                 "[S]\nA = \"abcd\"\n"},
        ReadCase{"CarriageReturnsAtTheEndOfTheLastLine", "[S]\nk = v\r\r", S_OK, "[S]\nk = v\n"},
        ReadCase{"CarriageReturnInsideAValueStays", "[S]\nk = a\rb\r\n", S_OK, "[S]\nk = a\rb\n"},
        ReadCase{"LastLineWithoutFeed", "[S]\nk = v", S_OK, "[S]\nk = v\n"},
        ReadCase{"WordsSpanLines", "[S]\nk\n=\nv = w\n", S_OK, "[S]\nk = \nv = w\n"},
        ReadCase{"QuoteOfOneCharacterIsNotQuoted", "[S]\nk = \"\n", S_OK, "[S]\nk = \"\n"},
        ReadCase{"CommentFirst", "; settings\n[S]\nk = v\n", E_FAIL, ""},
        ReadCase{"CommentLater", "[S]\nk = v\n; note\nl = w\n", E_FAIL, "[S]\nk = v\n"},
        ReadCase{"KeyOutsideSection", "k = v\n", E_FAIL, ""},
        ReadCase{"MissingEquals", "[S]\nk v\n", E_FAIL, "[S]\n"},
        ReadCase{"EqualsNotSeparated", "[S]\nk=v\n", E_FAIL, "[S]\n"},
        ReadCase{"HeaderWithSpace", "[A B]\nk = v\n", E_FAIL, ""},
        ReadCase{"CutInTheMiddleOfAnEntry", "[S]\nk = v\nhalf", E_FAIL, "[S]\nk = v\n"},
        ReadCase{"RepeatedSectionStartsAfresh", "[S]\na = 1\n[T]\nt = 2\n[S]\nb = 3\n", S_OK,
                 "[S]\nb = 3\n[T]\nt = 2\n"},
        ReadCase{"PiecesBeforeHeader", "[S]\nALine0001 = \"ab\"\nALine0002 = \"cd\"\n[T]\n", S_OK,
                 "[S]\nA = \"abcd\"\n[T]\n"},
        ReadCase{"PiecesAtTheEnd", "[S]\nALine0001 = \"ab\"\nALine0002 = \"cd\"\n", S_OK,
                 "[S]\nA = \"abcd\"\n"},
        ReadCase{"PiecesBeforeEntry", "[S]\nALine0001 = ab\nALine0002 = cd\nz = 1\n", S_OK,
                 "[S]\nA = abcd\nz = 1\n"},
        ReadCase{"PiecesJoinUnderTheLastName", "[S]\nALine0001 = \"ab\"\nBLine0009 = cd\n", S_OK,
                 "[S]\nB = \"abcd\"\n"},
        ReadCase{"ShortKeyEndingInLineIsPlain", "[S]\nLine0001 = v\n", S_OK, "[S]\nLine0001 = v\n"},
        ReadCase{"ZeroByteIsGarbage", std::string("[S]\nk = v\nl\0 = w\n", 17), E_FAIL,
                 "[S]\nk = v\n"},
        ReadCase{"ZeroByteInValue", std::string("[S]\nk = v\nl = \0w\n", 17), E_FAIL,
                 "[S]\nk = v\n"},
        ReadCase{"BinaryGarbage",
                 "\x7f"
                 "ELF\x01\x02\x03 \xff\xfe = \x80\n",
                 E_FAIL, ""},
        ReadCase{"WordOf255", "[S]\n" + k_Word255 + " = v\n", S_OK, "[S]\n" + k_Word255 + " = v\n"},
        ReadCase{"WordOf256", "[S]\nk = 1\n" + k_Word255 + "w = v\n", E_FAIL, "[S]\nk = 1\n"},
        ReadCase{"HeaderOf256", "[" + std::string(254, 'h') + "]\nk = v\n", E_FAIL, ""},
        ReadCase{"ValueOf1024", "[S]\nk = " + k_Value1024 + "\n", S_OK,
                 "[S]\nk = " + k_Value1024 + "\n"},
        ReadCase{"ValueOf1025", "[S]\nk = 1\nl = " + k_Value1024 + "v\n", E_FAIL, "[S]\nk = 1\n"},
        ReadCase{"RunOf1021",
                 "[S]\nALine0001 = \"" + k_Piece + "\"\nALine0002 = " + std::string(21, 'q') + "\n",
                 S_OK, "[S]\nA = \"" + k_Piece + std::string(21, 'q') + "\"\n"},
        ReadCase{"RunOf1022",
                 "[S]\nk = 1\nALine0001 = \"" + k_Piece +
                     "\"\nALine0002 = " + std::string(22, 'q') + "\n",
                 E_FAIL, "[S]\nA = \"" + k_Piece + "\"\nk = 1\n"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// One enclosing pair of quotes is taken off the text, and the flag alone decides whether the saved
// value has quotes. Thus a quoted v with flag 0 saves bare, and a bare v with flag 1 saves quoted.
// A single quote character is no pair and stays as the value.
TEST(IniMgrSetEntry, QuotesOfTheTextAndTheFlagAreApart) {
    const struct {
        const char* text;
        int32_t quoted;
        const char* saved;
    } cases[] = {
        {"\"v\"", 1, "[S]\nk = \"v\"\n"}, {"\"v\"", 0, "[S]\nk = v\n"},
        {"v", 1, "[S]\nk = \"v\"\n"},     {"\"\"", 0, "[S]\nk = \n"},
        {"\"", 0, "[S]\nk = \"\n"},
    };
    for (const auto& c : cases) {
        IniMgrSections sections;
        // Indexing creates section S, so the entry goes into an otherwise empty document and the
        // saved text shows nothing but this one change.
        iniMgrSetEntry(sections["S"], "k", c.text, strlen(c.text), c.quoted);
        EXPECT_EQ(iniMgrWrite(sections), c.saved) << c.text << " " << c.quoted;
    }
}

}  // namespace
