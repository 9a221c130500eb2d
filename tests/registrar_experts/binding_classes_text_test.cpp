// The binding-classes text: groups of an identifier, a count and that many
// classes, read left to right into a table; and the group text that expert
// registration writes.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "registrar/binding_classes.h"
#include "vksutils/vksutils.h"

namespace {

// Binding-classes texts are parsed into a table, and the table is compared with the groups
// expected of it. Both sides are turned into lists of groups and then into readable text, so that
// a mismatch prints GUIDs. The writer of a single group is checked against its exact text and by
// parsing that text again. The GUIDs and the texts below name the same values and have to be
// changed together.
const GUID k_A = {0x0000000A, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
const GUID k_B = {0x0000000B, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
const GUID k_C = {0x0000000C, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
// Sorts after the other GUIDs here, which the case on the order of the groups relies on.
const GUID k_D = {0xD000000D, 0xFFFF, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0xFF}};
// What the parser gives for an identifier or class field that is no GUID; such a field still takes
// its place in the group.
const GUID k_Zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

const char k_ATextBraced[] = "{0000000A-1111-2222-3344-5566778899AA}";
const char k_ATextBare[] = "0000000A-1111-2222-3344-5566778899AA";
const char k_BText[] = "{0000000B-1111-2222-3344-5566778899AA}";
const char k_CText[] = "{0000000C-1111-2222-3344-5566778899AA}";
const char k_DText[] = "{D000000D-FFFF-0000-0000-0000000000FF}";

// A list and not a map, so that the order in which the table gives its groups is compared as well.
typedef std::vector<std::pair<GUID, std::vector<GUID>>> Groups;

Groups groupsOf(const BindingClassTable& table) {
    Groups groups;
    for (const auto& entry : table) {
        std::vector<GUID> classes(entry.second.begin(), entry.second.end());
        groups.emplace_back(entry.first, classes);
    }
    return groups;
}

// The cast to char loses nothing, as the text of a GUID is made up of hexadecimal digits, hyphens
// and braces. The wide string is the caller's to free.
std::string textOf(const GUID& guid) {
    WCHAR* wide = vksGuidToString(guid);
    std::string text;
    for (const WCHAR* p = wide; *p; ++p) text += static_cast<char>(*p);
    vksFree(wide);
    return text;
}

// One line for each group, its identifier followed by its classes in order. A group without
// classes still gives a line, so it stays distinct from a group that is absent.
std::string describe(const Groups& groups) {
    std::string out;
    for (const auto& group : groups) {
        out += textOf(group.first) + " ->";
        for (const GUID& c : group.second) out += " " + textOf(c);
        out += "\n";
    }
    return out;
}

struct ParseCase {
    const char* name;
    std::string text;
    Groups expected;
};

// The colon depends on the text so far being non-empty. An empty field further on is therefore
// kept, as in A:2::C, while an empty first field would leave no trace.
std::string join(std::initializer_list<std::string> fields) {
    std::string text;
    for (const std::string& field : fields) {
        if (!text.empty()) text += ":";
        text += field;
    }
    return text;
}

class ParseBindingClasses : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseBindingClasses, GivesTheGroupsOfTheText) {
    const ParseCase& c = GetParam();
    BindingClassTable table;
    parseBindingClasses(c.text.c_str(), table);
    const Groups groups = groupsOf(table);
    EXPECT_EQ(describe(groups), describe(c.expected)) << c.text;
}

// A count takes whatever fields follow it. In A:3:B:C:2:D the three classes are B, C and the field
// "2", which is no GUID and gives zero; D is left as an identifier without a colon and adds no
// group. A count that is negative or no number is zero, so in A:-3:B:1:C the next field, B, starts
// a group of its own. " 2x" counts as 2, and a text that ends early gives the classes it has.
const ParseCase k_ParseCases[] = {
    {"OneGroupBraced", join({k_ATextBraced, "2", k_BText, k_CText}), {{k_A, {k_B, k_C}}}},
    {"BareIdentifierAndHalfBracedClass",
     join({k_ATextBare, "1", k_BText + 1}),
     {{k_A, {k_Zero}}}},  // a "{" missing at one end only is no GUID
    {"BareClasses",
     join({k_ATextBare, "1", "0000000B-1111-2222-3344-5566778899AA"}),
     {{k_A, {k_B}}}},
    {"LowerCaseDigits",
     join({"{0000000a-1111-2222-3344-5566778899aa}", "1", k_BText}),
     {{k_A, {k_B}}}},
    {"CountZeroKeepsAnEmptyGroup", join({k_ATextBraced, "0"}), {{k_A, {}}}},
    {"TrailingColonIsIgnored",
     join({k_ATextBraced, "2", k_BText, k_CText}) + ":",
     {{k_A, {k_B, k_C}}}},
    {"CountZeroWithTrailingColon", join({k_ATextBraced, "0"}) + ":", {{k_A, {}}}},
    {"SeveralGroups",
     join({k_ATextBraced, "1", k_BText, k_CText, "1", k_DText}),
     {{k_A, {k_B}}, {k_C, {k_D}}}},
    {"TextEndsBeforeTheCount", join({k_ATextBraced, "3", k_BText}), {{k_A, {k_B}}}},
    {"TextEndsAfterTheCount", join({k_ATextBraced, "5"}), {{k_A, {}}}},
    {"CountTakesTheFieldsThatFollow",
     join({k_ATextBraced, "3", k_BText, k_CText, "2", k_DText}),
     {{k_A, {k_B, k_C, k_Zero}}}},
    {"IdentifierWithoutColon", k_ATextBraced, {}},
    {"ColonIsTheLastCharacter", std::string(k_ATextBraced) + ":", {}},
    {"EmptyText", "", {}},
    {"CountNotANumber", join({k_ATextBraced, "x", k_BText}), {{k_A, {}}}},
    {"NegativeCountIsZero",
     join({k_ATextBraced, "-3", k_BText, "1", k_CText}),
     {{k_A, {}}, {k_B, {k_C}}}},
    {"CountWithLeadingBlanksAndTail",
     join({k_ATextBraced, " 2x", k_BText, k_CText}),
     {{k_A, {k_B, k_C}}}},
    {"LaterGroupReplacesEarlier",
     join({k_ATextBraced, "1", k_BText, k_ATextBraced, "1", k_CText}),
     {{k_A, {k_C}}}},
    {"MalformedIdentifierIsZero", join({"bad", "1", k_BText}), {{k_Zero, {k_B}}}},
    {"MalformedClassIsZero",
     join({k_ATextBraced, "2", "notaguid", k_CText}),
     {{k_A, {k_Zero, k_C}}}},
    {"EmptyClassFieldIsZero", join({k_ATextBraced, "2", "", k_CText}), {{k_A, {k_Zero, k_C}}}},
    {"ThirtySevenCharactersIsZero",
     join({"0000000A-1111-2222-3344-5566778899AAB", "1", k_BText}),
     {{k_Zero, {k_B}}}},
    {"GroupsComeOutInGuidOrder",
     join({k_DText, "1", k_ATextBraced, k_BText, "1", k_CText}),
     {{k_B, {k_C}}, {k_D, {k_A}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseBindingClasses, ::testing::ValuesIn(k_ParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             // The test framework takes only letters, digits and underscores in
                             // these names, and each has to be unique.
                             return std::string(info.param.name);
                         });

TEST(ParseBindingClassesLimits, AHugeCountReadsOnlyWhatTheTextHolds) {
    BindingClassTable table;
    // The count does not fit in 32 bits, while the text holds a single class. The end of the text
    // limits the group, so the table gets one entry with one class.
    parseBindingClasses(join({k_ATextBraced, "99999999999", k_BText}).c_str(), table);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[k_A].size(), 1u);
}

TEST(ParseBindingClassesLimits, ANullTextAddsNothing) {
    BindingClassTable table;
    // A null text is accepted and leaves the table as it was, here empty.
    parseBindingClasses(nullptr, table);
    EXPECT_TRUE(table.empty());
}

TEST(BindingClassGroupText, IsTheBracedIdentifierTheCountAndTheClasses) {
    BindingClassList classes;
    classes.push_back(k_B);
    classes.push_back(k_D);
    // The same class a second time: the writer keeps duplicates and order, and its count of 3
    // includes both.
    classes.push_back(k_B);
    const zq::vyn::NarrowString text = bindingClassGroupText(k_A, classes);
    EXPECT_STREQ(text.c_str(), join({k_ATextBraced, "3", k_BText, k_DText, k_BText}).c_str());

    // Reading the written text back has to give the same list, so the writer and the parser must
    // change together.
    BindingClassTable table;
    parseBindingClasses(text.c_str(), table);
    const Groups expected = {{k_A, {k_B, k_D, k_B}}};
    EXPECT_EQ(describe(groupsOf(table)), describe(expected));
}

TEST(BindingClassGroupText, WithoutClassesIsTheIdentifierAndZero) {
    // No colon follows the zero. The parser reads such a text as a group that is present and
    // empty.
    EXPECT_STREQ(bindingClassGroupText(k_A, BindingClassList()).c_str(),
                 (std::string(k_ATextBraced) + ":0").c_str());
}

}  // namespace
