// String resources looked up in the registration file of a temporary root,
// through the exported functions: which components are asked, how texts are
// joined and cut, what the caller is handed, and the warnings on the way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "heap_ledger.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// These are paths as the module names them; hostPath of the temporary root gives the place of the
// real file.
const std::string k_RegistrationFile = "/c/zq-rt/system/vks.vkr";
const std::string k_PreviousRegistrationFile = "/c/zq-rt/system/Last/vks.vkr";
const std::string k_TraceFile = "/c/zq-rt/system/vkstrace.txt";

// Components in list order: two for widgets.out (the first without "Extra"),
// two for empty.out (the first with an empty title), one for gadgets.out, one
// listed without a section, one without a file name, and one whose file name
// only begins like widgets.out.
const char k_Registration[] =
    "[ZULComponents]\r\n"
    "alpha = alpha\r\n"
    "beta = beta\r\n"
    "delta = delta\r\n"
    "epsilon = epsilon\r\n"
    "gamma = gamma\r\n"
    "ghost = ghost\r\n"
    "nofile = nofile\r\n"
    "other = other\r\n"
    "\r\n"
    "[alpha]\r\n"
    "FileName = \"/c/zq-rt/system/Widgets.out\"\r\n"
    "Title = \"Alpha title\"\r\n"
    "Note = \"tab\\there \\\"quoted\\\" back\\\\slash\"\r\n"
    "\r\n"
    "[beta]\r\n"
    "FileName = \"widgets.OUT\"\r\n"
    "Title = \"Beta title\"\r\n"
    "Extra = \"only beta\"\r\n"
    "\r\n"
    "[delta]\r\n"
    "FileName = \"/c/zq-rt/system/empty.out\"\r\n"
    "Title = \"\"\r\n"
    "\r\n"
    "[epsilon]\r\n"
    "FileName = \"empty.out\"\r\n"
    "Title = \"E\"\r\n"
    "\r\n"
    "[gamma]\r\n"
    "FileName = \"/c/zq-rt/system/gadgets.out\"\r\n"
    "Title = \"Gamma\"\r\n"
    "\r\n"
    "[nofile]\r\n"
    "Title = \"no file\"\r\n"
    "\r\n"
    "[other]\r\n"
    "FileName = \"/x/widgets.out.bak\"\r\n"
    "Title = \"Other\"\r\n";

const char k_GhostWarning[] =
    "Warning: ZULComponents section has component ghost but no section for this component in "
    "vks.vkr file";
const char k_NoComponentsWarning[] = "Warning: There should always be ZULComponents";

// One call and what it gave.
struct Answer {
    HRESULT result;
    bool set;          // the result pointer was changed
    std::string text;  // what it points to, when set
    std::string out;   // standard output during the call
};

// Only its address matters. It marks a result pointer that the call never wrote, which a null
// start value could not tell from a null that was written.
char s_untouched = 0;

// Makes one lookup and gathers all its effects. The text is copied and its block freed before
// returning, so a caller that compares live blocks before and after should find no difference.
Answer lookUp(const char* separator, const char16_t* file, const char16_t* resource,
              int32_t limit) {
    char* result = &s_untouched;
    testing::internal::CaptureStdout();
    Answer answer;
    answer.result = vksGetStringResource(separator, file, resource, &result, limit);
    answer.out = testing::internal::GetCapturedStdout();
    // The pointer decides, not the result code, because a lookup can answer S_OK and still leave
    // the pointer alone.
    answer.set = result != &s_untouched;
    if (answer.set && result != nullptr) {
        answer.text = result;
        vksFree(result);
    }
    return answer;
}

class StringResource : public testing::Test {
protected:
    void SetUp() override {
        // The first word, 2, turns warnings on; without this file none are written and the tests
        // that look for them would fail.
        m_root.writeFile(k_TraceFile, "2 0");
        m_root.writeFile(k_RegistrationFile, k_Registration);
    }
    // The test framework builds a new fixture for each test, so files that one test rewrites or
    // removes do not reach the next.
    vks_test::TempRoot m_root;
};

struct LookupCase {
    const char* label;
    const char* separator;
    const char16_t* file;
    const char16_t* resource;
    int32_t limit;
    HRESULT result;
    const char* text;  // null: the result pointer stays as it was
};

// The test framework finds this by argument lookup, so it must stay in the namespace of
// LookupCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.label; }

class StringResourceLookup : public StringResource,
                             public testing::WithParamInterface<LookupCase> {};

TEST_P(StringResourceLookup, Answers) {
    const LookupCase& c = GetParam();
    const size_t before = vks_test::liveHeapBlocks();
    const Answer answer = lookUp(c.separator, c.file, c.resource, c.limit);
    EXPECT_EQ(answer.result, c.result);
    // Checked apart from the result code: the case with an empty title expects S_OK together with
    // an untouched pointer.
    EXPECT_EQ(answer.set, c.text != nullptr);
    if (c.text != nullptr) {
        EXPECT_EQ(answer.text, c.text);
    }
    // Holds for failed lookups too, so a block allocated before a failure must be given back by
    // the module itself.
    EXPECT_EQ(vks_test::liveHeapBlocks(), before);
    EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
}

const char k_Sep[] = ", ";

INSTANTIATE_TEST_SUITE_P(
    Cases, StringResourceLookup,
    testing::Values(
        LookupCase{"BareFileFindsFullPath", nullptr, u"Widgets.out", u"Title", 100, S_OK,
                   "Alpha title"},
        LookupCase{"FullPathFindsBareName", k_Sep, u"/somewhere/else/widgets.out", u"Extra", 100,
                   S_OK, "only beta"},
        LookupCase{"NamesIgnoreCase", nullptr, u"/d/WIDGETS.OUT", u"Title", 100, S_OK,
                   "Alpha title"},
        LookupCase{"NoSeparatorAsksOnlyTheFirst", nullptr, u"widgets.out", u"Extra", 100, E_FAIL,
                   nullptr},
        LookupCase{"SeparatorJoinsInListOrder", k_Sep, u"widgets.out", u"Title", 100, S_OK,
                   "Alpha title, Beta title"},
        LookupCase{"JoinedTextIsCutToLimitLessOne", k_Sep, u"widgets.out", u"Title", 15, S_OK,
                   "Alpha title, B"},
        LookupCase{"EmptySeparatorJoinsDirectly", "", u"widgets.out", u"Title", 100, S_OK,
                   "Alpha titleBeta title"},
        LookupCase{"SingleTextIsCut", nullptr, u"widgets.out", u"Title", 6, S_OK, "Alpha"},
        LookupCase{"LimitOneCutsTheTextToNothing", nullptr, u"widgets.out", u"Title", 1, S_OK,
                   nullptr},
        LookupCase{"EscapedTextComesBackUnescaped", nullptr, u"widgets.out", u"Note", 100, S_OK,
                   "tab\there \"quoted\" back\\slash"},
        LookupCase{"EmptyTextFoundButNotHandedOut", nullptr, u"empty.out", u"Title", 100, S_OK,
                   nullptr},
        LookupCase{"NoSeparatorBeforeFirstCharacters", k_Sep, u"empty.out", u"Title", 100, S_OK,
                   "E"},
        LookupCase{"ResourceNamesIgnoreCase", nullptr, u"gadgets.out", u"TITLE", 100, S_OK,
                   "Gamma"},
        LookupCase{"FileNeedsItsExtension", k_Sep, u"gadgets", u"Title", 100, E_FAIL, nullptr},
        LookupCase{"PrefixOfANameIsNoMatch", k_Sep, u"widgets.out.b", u"Title", 100, E_FAIL,
                   nullptr},
        LookupCase{"UnknownResource", k_Sep, u"widgets.out", u"Missing", 100, E_FAIL, nullptr},
        LookupCase{"UnknownFile", k_Sep, u"nothing.out", u"Title", 100, E_FAIL, nullptr},
        LookupCase{"WideUnitsNarrowToQuestionMarks", k_Sep, u"widgets.\u20ACut", u"Title", 100,
                   E_FAIL, nullptr}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.label; });

TEST_F(StringResource, UnusableArgumentsAreRefusedBeforeTheFileIsRead) {
    struct Case {
        bool withResult;
        const char16_t* file;
        const char16_t* resource;
        int32_t limit;
        HRESULT result;
    };
    // A limit below 1 leaves no room even for the terminator and gives E_INVALIDARG; a missing
    // result, file or resource pointer gives E_POINTER. Each row has one fault only, so the table
    // does not settle which check comes first.
    const Case cases[] = {
        {true, u"widgets.out", u"Title", 0, E_INVALIDARG},
        {true, u"widgets.out", u"Title", -1, E_INVALIDARG},
        {true, u"widgets.out", u"Title", INT32_MIN, E_INVALIDARG},
        {false, u"widgets.out", u"Title", 100, E_POINTER},
        {true, nullptr, u"Title", 100, E_POINTER},
        {true, u"widgets.out", nullptr, 100, E_POINTER},
    };
    for (const Case& c : cases) {
        char* result = &s_untouched;
        testing::internal::CaptureStdout();
        EXPECT_EQ(vksGetStringResource(k_Sep, c.file, c.resource, c.withResult ? &result : nullptr,
                                       c.limit),
                  c.result);
        // With this separator a walk through the list would warn about ghost, so empty output
        // shows that the call returned before it.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(result, &s_untouched);
    }
}

TEST_F(StringResource, ResultIsOneBlockOfTheLimitFromTheModuleHeap) {
    const size_t before = vks_test::liveHeapBlocks();
    const uint32_t allocations = vks_test::heapAllocations();
    char* result = nullptr;
    // The joined text has only 23 characters, so a limit of 4096 tells a block sized by the limit
    // from one sized by the text.
    ASSERT_EQ(vksGetStringResource(k_Sep, u"widgets.out", u"Title", &result, 4096), S_OK);
    ASSERT_NE(result, nullptr);
    // One allocation in all: whatever the lookup needs for its own work must not come from
    // vksAlloc.
    EXPECT_EQ(vks_test::heapAllocations(), allocations + 1);
    EXPECT_EQ(vks_test::liveHeapBlocks(), before + 1);
    // The block has the length the caller asked for: all of it may be written.
    memset(result, 'x', 4095);
    vksFree(result);
    EXPECT_EQ(vks_test::liveHeapBlocks(), before);
    EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
}

TEST_F(StringResource, ExhaustedHeapLeavesTheResultAlone) {
    // The lookup allocates from the module heap once, for the result, so failing the next
    // allocation hits exactly that block.
    vks_test::failHeapAllocation(1);
    const Answer answer = lookUp(k_Sep, u"widgets.out", u"Title", 100);
    vks_test::failHeapAllocation(0);
    // The text was found, so the answer must differ from the E_FAIL of an unknown file or
    // resource.
    EXPECT_EQ(answer.result, E_OUTOFMEMORY);
    EXPECT_FALSE(answer.set);
}

TEST_F(StringResource, WalkWarnsOfListedComponentWithoutSection) {
    // Stopping at the first match never reaches the listed component.
    EXPECT_THAT(lookUp(nullptr, u"widgets.out", u"Title", 100).out, Not(HasSubstr("ghost")));
    // With a separator the walk goes on to the end of the list to collect every match, and so
    // passes both ghost and nofile.
    const Answer joined = lookUp(k_Sep, u"widgets.out", u"Title", 100);
    EXPECT_EQ(joined.result, S_OK);
    EXPECT_THAT(joined.out, HasSubstr(std::string(k_GhostWarning) + "\n"));
    // A component without a file name is passed over without a word.
    EXPECT_THAT(joined.out, Not(HasSubstr("nofile")));
    // A single line break means that ghost was reported once and that nothing else was written.
    EXPECT_EQ(std::count(joined.out.begin(), joined.out.end(), '\n'), 1);
}

TEST_F(StringResource, MissingRegistrationFileGivesFailureAndWarning) {
    // SetUp has already written the file, so it is removed again through its real path.
    std::remove(m_root.hostPath(k_RegistrationFile).c_str());
    const Answer answer = lookUp(k_Sep, u"widgets.out", u"Title", 100);
    EXPECT_EQ(answer.result, E_FAIL);
    EXPECT_FALSE(answer.set);
    EXPECT_THAT(answer.out, HasSubstr(std::string(k_NoComponentsWarning) + "\n"));
}

TEST_F(StringResource, FileWithoutComponentListGivesFailureAndWarning) {
    // The section alone would match file and resource, but components are found through the list,
    // so it is never asked.
    m_root.writeFile(k_RegistrationFile,
                     "[alpha]\r\nFileName = \"widgets.out\"\r\nTitle = \"A\"\r\n");
    const Answer answer = lookUp(nullptr, u"widgets.out", u"Title", 100);
    EXPECT_EQ(answer.result, E_FAIL);
    EXPECT_FALSE(answer.set);
    EXPECT_THAT(answer.out, HasSubstr(k_NoComponentsWarning));
}

TEST_F(StringResource, ComponentsOfThePreviousInstallationAreReadFromItsFolder) {
    m_root.writeFile(k_PreviousRegistrationFile,
                     "[ZULComponents]\r\nold = old\r\n\r\n"
                     "[old]\r\nFileName = \"/c/zq-rt/system/Last/widgets.out\"\r\n"
                     "Title = \"Old title\"\r\n");
    EXPECT_EQ(lookUp(k_Sep, u"/c/zq-rt/system/Last/widgets.out", u"Title", 100).text, "Old title");
    EXPECT_EQ(lookUp(k_Sep, u"/c/zq-rt/system/widgets.out", u"Title", 100).text,
              "Alpha title, Beta title");
    // Only the folder of that name counts.
    EXPECT_EQ(lookUp(k_Sep, u"/c/zq-rt/system/LastOne/widgets.out", u"Title", 100).text,
              "Alpha title, Beta title");
}

TEST_F(StringResource, FileIsReadAfreshOnEveryCall) {
    EXPECT_EQ(lookUp(nullptr, u"gadgets.out", u"Title", 100).text, "Gamma");
    // The new file renames the component as well as its title, so neither an old list nor an old
    // text may be kept between calls.
    m_root.writeFile(k_RegistrationFile,
                     "[ZULComponents]\r\ng = g\r\n[g]\r\nFileName = \"gadgets.out\"\r\n"
                     "Title = \"Changed\"\r\n");
    EXPECT_EQ(lookUp(nullptr, u"gadgets.out", u"Title", 100).text, "Changed");
}

// The first lines a caller can provoke, with the trace-control file at each
// verbosity: warnings are written from verbosity 2 on.
struct LevelCase {
    const char* traceFile;  // null: no trace-control file
    bool warnings;
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << '"' << (c.traceFile ? c.traceFile : "<none>") << '"';
}

// Not derived from StringResource, whose SetUp would write both files: here the trace file comes
// from the parameter and the registration file must be absent at first.
class StringResourceTraceLevel : public testing::TestWithParam<LevelCase> {
protected:
    vks_test::TempRoot m_root;
};

TEST_P(StringResourceTraceLevel, WarningsFollowTheTraceWord) {
    if (GetParam().traceFile != nullptr) m_root.writeFile(k_TraceFile, GetParam().traceFile);
    const std::string missing = lookUp(k_Sep, u"widgets.out", u"Title", 100).out;
    m_root.writeFile(k_RegistrationFile, k_Registration);
    const std::string ghost = lookUp(k_Sep, u"widgets.out", u"Title", 100).out;
    if (GetParam().warnings) {
        EXPECT_THAT(missing, testing::MatchesRegex(
                                 "string_resource(_collector)?\\.cpp\\([0-9]+\\) : trace 0 "
                                 "-?[0-9]+: Warning: There should always be "
                                 "ZULComponents\n"));
        EXPECT_THAT(ghost, testing::EndsWith(std::string(k_GhostWarning) + "\n"));
    } else {
        EXPECT_EQ(missing, "");
        EXPECT_EQ(ghost, "");
    }
}

// Warnings appear for "2", "3 255" and "6" but not for "5 1", so a larger first word alone does
// not turn them on.
INSTANTIATE_TEST_SUITE_P(Words, StringResourceTraceLevel,
                         testing::Values(LevelCase{nullptr, false}, LevelCase{"0 255", false},
                                         LevelCase{"1 0", false}, LevelCase{"2", true},
                                         LevelCase{"3 255", true}, LevelCase{"6", true},
                                         LevelCase{"5 1", false}));

TEST(BinaryResource, AlwaysSucceedsWithoutData) {
    vks_test::TempRoot root;
    // Both outputs start with recognisable values that must survive the call. S_OK therefore does
    // not mean that they were filled, and a caller has to initialise them itself.
    void* data = &s_untouched;
    uint32_t size = 7;
    EXPECT_EQ(vksGetBinaryResource(u"widgets.out", u"Icon", &data, &size), S_OK);
    EXPECT_EQ(data, &s_untouched);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(vksGetBinaryResource(nullptr, nullptr, nullptr, nullptr), S_OK);
}

}  // namespace
