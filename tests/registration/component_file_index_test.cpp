// The index of a document's component files names the one entry a collect
// would look at only when there is exactly one, and then what the collect
// answers is that entry's resource alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ini/ini.h"
#include "registration/owned_ini_handle.h"
#include "registration/string_resource_collector.h"

namespace {

using Section = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;

// One row describes a registration document and the answer expected for one file. The test turns
// the row into text, reads it into a document, builds the index over it and asks for the file;
// where the index names an entry, it also runs a collect and compares. The expected number is a
// position in "ZULComponents" counted from 1, and 0 stands for no single candidate.
struct Case {
    const char* what;
    // Listed in "ZULComponents" in this order, key = value.
    std::vector<std::string> listed;
    std::vector<Section> sections;
    const char* componentFile;
    int32_t onlyCandidate;
};

// In the first row both sections have a file name but only b's matches, and b is listed second, so
// the answer is 2. A section listed twice counts as two candidates and gives 0. So does a listed
// name without a section, even though a alone names the file there.
const Case k_Cases[] = {
    {"one section names the file",
     {"a", "b"},
     {{"a", {{"FileName", "/c/zq-rt/system/a.vke"}, {"R", "ra"}}},
      {"b", {{"FileName", "b.vke"}, {"R", "rb"}}}},
     "/c/zq-rt/system/b.vke",
     2},
    {"names compared after the last slash and without case",
     {"a"},
     {{"a", {{"FileName", "/elsewhere/A.VKE"}, {"R", "ra"}}}},
     "/c/zq-rt/system/a.vke",
     1},
    {"two sections name the file",
     {"a", "b"},
     {{"a", {{"FileName", "x.vke"}, {"R", "ra"}}}, {"b", {{"FileName", "x.vke"}, {"R", "rb"}}}},
     "/c/zq-rt/system/x.vke",
     0},
    {"one section listed twice",
     {"a", "a"},
     {{"a", {{"FileName", "x.vke"}, {"R", "ra"}}}},
     "/c/zq-rt/system/x.vke",
     0},
    {"no section names the file",
     {"a"},
     {{"a", {{"FileName", "x.vke"}, {"R", "ra"}}}},
     "/c/zq-rt/system/y.vke",
     0},
    {"a listed component without a section is looked at by every walk",
     {"a", "missing"},
     {{"a", {{"FileName", "x.vke"}, {"R", "ra"}}}},
     "/c/zq-rt/system/x.vke",
     0},
    {"a section without a file name is passed over",
     {"a", "b"},
     {{"a", {{"R", "ra"}}}, {"b", {{"FileName", "x.vke"}, {"R", "rb"}}}},
     "/c/zq-rt/system/x.vke",
     2},
};

class ComponentFileIndexOnly : public ::testing::TestWithParam<Case> {};

TEST_P(ComponentFileIndexOnly, NamesTheOneEntryACollectLooksAt) {
    const Case& c = GetParam();
    vks_registration::OwnedIniHandle document(IniNew(0));
    ASSERT_NE(document, nullptr);
    // Keys of one name are listed once each: a repeat is read as a second
    // line of the file would be.
    std::string text = "[ZULComponents]\n";
    // Key and value are the same, and both equal the section's name, so the key found by position
    // below can serve as the section to read from.
    for (const std::string& name : c.listed) text += name + "=" + name + "\n";
    for (const Section& section : c.sections) {
        text += "[" + section.first + "]\n";
        for (const auto& entry : section.second) text += entry.first + "=" + entry.second + "\n";
    }
    // The reading callback captures nothing, so that it converts to a plain function pointer. Its
    // position in the text is kept here instead and reached through the untyped pointer, which
    // means both locals must live until the read is over.
    struct Source {
        const std::string& text;
        size_t at;
    } source{text, 0};
    LineFile* lines = LineFileNew(
        [](void* from, uint32_t count, uint32_t* read, char* buffer) -> int32_t {
            Source* s = static_cast<Source*>(from);
            // Never hands out more than is left: once the text is used up n is 0, and the callback
            // reports zero characters with a return of 0.
            const size_t n = std::min<size_t>(count, s->text.size() - s->at);
            std::copy(s->text.data() + s->at, s->text.data() + s->at + n, buffer);
            s->at += n;
            *read = static_cast<uint32_t>(n);
            return 0;
        },
        &source);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(IniRead(document.get(), IniLineFileInputFunction, lines), 0);
    LineFileDispose(lines);

    const vks_registration::ComponentFileIndex index(document.get());
    const int32_t only = index.onlyCandidate(c.componentFile);
    EXPECT_EQ(only, c.onlyCandidate) << c.what;
    // With 0 there is no entry to look up, so the comparison with a collect applies only to rows
    // that name one.
    if (only > 0) {
        const char* key = nullptr;
        ASSERT_EQ(IniGetEntryName(document.get(), "ZULComponents", only, &key), 1);
        const char* resource = nullptr;
        ASSERT_EQ(IniGetString(document.get(), key, "R", &resource), 1);
        // Copied before the collect runs, so the expected text does not depend on a pointer
        // obtained from the document.
        const std::string alone = resource;
        vks_registration::CollectedText collected(1024);
        EXPECT_EQ(index.collect(":", c.componentFile, "R", collected), S_OK);
        // A lone resource comes back without the separator: "rb" in the first row, not ":rb" or
        // "rb:".
        EXPECT_EQ(collected.text(), alone) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, ComponentFileIndexOnly, ::testing::ValuesIn(k_Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // row's position is used and its description goes into the failure
                             // messages.
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
