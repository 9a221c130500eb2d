// A section found once answers every getter as the getter of the named
// section does, the last entry line included, and stays usable across sets.

#include <gtest/gtest.h>

#include <string>

#include "ini/ini.h"
#include "ini/ini_section_handle.h"
#include "ini_test_util.h"

namespace {

using ini_test::newDoc;
using ini_test::readBytes;

// The values are picked for the edges of the getters: 4294967295 is the largest 32-bit unsigned
// number and 4294967296 is one too many, "\\t" reaches the reader as a backslash and a t, and the
// spaces around "Spaced" are not part of its key. "Empty=" is dropped as malformed, because empty
// values are off unless set, so Component holds six entries.
constexpr char k_Document[] =
    "[Component]\n"
    "Name=plain\n"
    "Escaped=\"a\\tb\"\n"
    "Empty=\n"
    "Number=4294967295\n"
    "TooLarge=4294967296\n"
    "Word=seven\n"
    "  Spaced  = 12 \n"
    "[Other]\n"
    "Name=other\n";

// Either pointer may be null, to cover calls without a section or a key.
struct LookupCase {
    const char* section;
    const char* key;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookupCase. Null is replaced by a word because streaming a null char pointer is undefined.
void PrintTo(const LookupCase& row, std::ostream* out) {
    *out << (row.section != nullptr ? row.section : "(null)") << "/"
         << (row.key != nullptr ? row.key : "(null)");
}

class SectionHandle : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SectionHandle, AnswersAsTheGettersOfTheNamedSection) {
    ini_test::Doc doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), k_Document), 0);
    const LookupCase& row = GetParam();
    const IniSectionHandle handle = IniFindSectionHandle(doc.get(), row.section);
    // The handle's section pointer is null exactly when the named lookup finds no section.
    EXPECT_EQ(handle.section != nullptr, IniSectionExists(doc.get(), row.section) == 1);

    EXPECT_EQ(IniSectionEntryExists(handle, row.key),
              IniEntryExists(doc.get(), row.section, row.key));
    const int32_t line = IniGetLastEntryLine(doc.get());

    // The buffers start out different, so if both getters left them untouched the comparison would
    // fail: even a failed lookup must write the same text to both. Eight bytes are also too few
    // for the ten digits of "4294967295", which brings in the case of a value that doesn't fit.
    char viaHandle[8] = "x";
    char viaName[8] = "y";
    EXPECT_EQ(IniSectionGetStringBuffer(handle, row.key, viaHandle, sizeof viaHandle),
              IniGetStringBuffer(doc.get(), row.section, row.key, viaName, sizeof viaName));
    EXPECT_STREQ(viaHandle, viaName);

    const char* text = nullptr;
    // The handle's getter is called on its own, so that the last entry line is read before the
    // named getter runs. Its text is copied into a string because the named getter then reuses the
    // same pointer variable.
    const int32_t found = IniSectionGetString(handle, row.key, &text);
    const std::string fromHandle = text != nullptr ? text : "(null)";
    EXPECT_EQ(IniGetLastEntryLine(doc.get()), line);
    EXPECT_EQ(found, IniGetString(doc.get(), row.section, row.key, &text));
    EXPECT_EQ(fromHandle, text != nullptr ? text : "(null)");

    // Both start from the same number, so a failed call may leave its output alone or write to it,
    // as long as both getters do the same.
    uint32_t a = 77;
    uint32_t b = 77;
    EXPECT_EQ(IniSectionGetUInt32(handle, row.key, &a),
              IniGetUInt32(doc.get(), row.section, row.key, &b));
    EXPECT_EQ(a, b);
}

// "Other" with "Number" names a key that exists only in Component, so a handle that searched
// beyond its own section would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Lookups, SectionHandle,
    ::testing::Values(LookupCase{"Component", "Name"}, LookupCase{"component", "NAME"},
                      LookupCase{"Component", "Escaped"}, LookupCase{"Component", "Empty"},
                      LookupCase{"Component", "Number"}, LookupCase{"Component", "TooLarge"},
                      LookupCase{"Component", "Word"}, LookupCase{"Component", "Spaced"},
                      LookupCase{"Component", "Missing"}, LookupCase{"Component", nullptr},
                      LookupCase{"Other", "Number"}, LookupCase{"Missing", "Name"},
                      LookupCase{nullptr, "Name"}));

class SectionHandlePositions : public ::testing::TestWithParam<const char*> {};

TEST_P(SectionHandlePositions, AnswerAsThePositionalGettersOfTheNamedSection) {
    ini_test::Doc doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), k_Document), 0);
    const char* name = GetParam();
    const IniSectionHandle handle = IniFindSectionHandle(doc.get(), name);
    const int32_t count = IniGetNumEntries(doc.get(), name);
    EXPECT_EQ(IniSectionGetNumEntries(handle), count);
    // Runs past both ends of the list; for Component, with six entries, that is -1 to 7, so
    // refused positions are compared as well as good ones.
    for (int32_t position = -1; position <= count + 1; ++position) {
        const char* a = "x";
        const char* b = "y";
        EXPECT_EQ(IniSectionGetEntryName(handle, position, &a),
                  IniGetEntryName(doc.get(), name, position, &b));
        // This compares pointers, not text: both getters must hand out the same stored string. As
        // "x" and "y" differ, both must also set the pointer when they refuse a position.
        EXPECT_EQ(a, b) << position;
        EXPECT_EQ(IniSectionGetEntryValue(handle, position, &a),
                  IniGetEntryValue(doc.get(), name, position, &b));
        EXPECT_EQ(a, b) << position;
    }
    // A null output pointer must get the same answer from both.
    EXPECT_EQ(IniSectionGetEntryName(handle, 1, nullptr),
              IniGetEntryName(doc.get(), name, 1, nullptr));
    EXPECT_EQ(IniSectionGetEntryValue(handle, 1, nullptr),
              IniGetEntryValue(doc.get(), name, 1, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionHandlePositions,
                         ::testing::Values("Component", "OTHER", "Missing"));

// The expected answers come from the named getters called with a null document, not from fixed
// codes, so the two sets of functions are held together whatever the codes are. The buffer is
// never looked at, so it needs no initial value.
TEST(SectionHandleDocument, WithoutADocumentIsRefusedAsTheGettersRefuseIt) {
    const IniSectionHandle handle = IniFindSectionHandle(nullptr, "Component");
    EXPECT_EQ(handle.section, nullptr);
    char buffer[4];
    const char* text = nullptr;
    uint32_t value = 0;
    EXPECT_EQ(IniSectionEntryExists(handle, "Name"), IniEntryExists(nullptr, "Component", "Name"));
    EXPECT_EQ(IniSectionGetStringBuffer(handle, "Name", buffer, sizeof buffer),
              IniGetStringBuffer(nullptr, "Component", "Name", buffer, sizeof buffer));
    EXPECT_EQ(IniSectionGetString(handle, "Name", &text),
              IniGetString(nullptr, "Component", "Name", &text));
    EXPECT_EQ(IniSectionGetUInt32(handle, "Name", &value),
              IniGetUInt32(nullptr, "Component", "Name", &value));
    EXPECT_EQ(IniSectionGetNumEntries(handle), IniGetNumEntries(nullptr, "Component"));
    EXPECT_EQ(IniSectionGetEntryName(handle, 1, &text),
              IniGetEntryName(nullptr, "Component", 1, &text));
    EXPECT_EQ(IniSectionGetEntryValue(handle, 1, &text),
              IniGetEntryValue(nullptr, "Component", 1, &text));
}

// The handle is taken before three kinds of change: a replaced value, a new entry in its own
// section and a new section in the document. The last two can make lists grow, and the handle must
// still lead to the current entries afterwards without being looked up again.
TEST(SectionHandleDocument, SeesEntriesSetAfterItWasFound) {
    ini_test::Doc doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), k_Document), 0);
    const IniSectionHandle handle = IniFindSectionHandle(doc.get(), "Component");
    ASSERT_EQ(IniSetString(doc.get(), "Component", "Name", "changed"), 1);
    ASSERT_EQ(IniSetString(doc.get(), "Component", "Added", "new"), 1);
    ASSERT_EQ(IniSetString(doc.get(), "Third", "Key", "value"), 1);
    char buffer[16];
    EXPECT_EQ(IniSectionGetStringBuffer(handle, "Name", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "changed");
    EXPECT_EQ(IniSectionGetStringBuffer(handle, "Added", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "new");
}

}  // namespace
