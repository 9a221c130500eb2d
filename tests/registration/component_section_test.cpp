// One component section read into what a start registers for it, the same
// for the registrar and the tool, and without touching the document.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "ini/ini.h"
#include "registration/component_section.h"
#include "registration/owned_ini_handle.h"

namespace {

// Compares the bytes, which is enough for a GUID because its fields of 4, 2, 2 and 8 bytes leave
// no padding between them.
bool same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

using Entries = std::vector<std::pair<std::string, std::string>>;

// Ends in a slash, so completing a bare name is plain joining: "x.vke" becomes
// "/c/zq-rt/system/x.vke".
constexpr char k_Directory[] = "/c/zq-rt/system/";
constexpr char k_Id[] = "790F6A90-E0D8-11D3-AA15-005004D131EE";
constexpr char k_BracedId[] = "{790F6A90-E0D8-11D3-AA15-005004D131EE}";

// The entries written to the section "Part", followed by what reading it must give. Where a row
// has a "FileName" it must be the last entry, because the check that the stored value is unchanged
// takes the last one.
struct Case {
    const char* what;
    Entries entries;
    _vksComponentType type;
    bool nullIdentifier;
    const char* fileName;
    bool completed;
    uint32_t schemaVersion;
    uint32_t fragmentRegistered;
    uint32_t lastInstalled;
    const char* pnp;
};

// The presence of "SchemaVersion" makes a dictionary, even if its value does not read as a number,
// and it outranks "PnP". "PnP" alone makes a resource expert, and neither makes an object expert.
// Numbers that are absent or unreadable become 0, except the last installed version, which is
// 0xFFFFFFFF when absent. Only the expert's bare file name is completed; the dictionary keeps
// "io.out". An identifier one character too long gives the null GUID instead of being cut to fit.
const Case k_Cases[] = {
    {"dictionary wins over PnP",
     {{"SchemaVersion", "4"}, {"PnP", "drive"}, {"Identifier", k_Id}, {"FileName", "io.out"}},
     vksDataDictionary,
     false,
     "io.out",
     false,
     4,
     0,
     0xFFFFFFFFu,
     ""},
    {"dictionary numbers that do not read",
     {{"SchemaVersion", "x"},
      {"FragmentRegistered", "yes"},
      {"LastInstalledSchemaVersion", "3"},
      {"Identifier", k_BracedId}},
     vksDataDictionary,
     false,
     "",
     false,
     0,
     0,
     3,
     ""},
    {"resource expert, bare name completed",
     {{"PnP", "drive"}, {"Identifier", k_BracedId}, {"FileName", "x.vke"}},
     vksResourceExpert,
     false,
     "/c/zq-rt/system/x.vke",
     true,
     0,
     0,
     0xFFFFFFFFu,
     "drive"},
    {"object expert, backslash path kept",
     {{"Identifier", k_Id}, {"FileName", "c:\\dir\\x.vke"}},
     vksObjectExpert,
     false,
     "c:\\dir\\x.vke",
     false,
     0,
     0,
     0xFFFFFFFFu,
     ""},
    {"object expert, 37 characters of identifier",
     {{"Identifier", std::string(k_Id) + "0"}, {"FileName", "/a/x.vke"}},
     vksObjectExpert,
     true,
     "/a/x.vke",
     false,
     0,
     0,
     0xFFFFFFFFu,
     ""},
    {"empty section", {}, vksObjectExpert, true, "", false, 0, 0, 0xFFFFFFFFu, ""},
};

TEST(ComponentSection, ReadsKindValuesAndDefaultsAndLeavesTheDocument) {
    for (const Case& row : k_Cases) {
        vks_registration::OwnedIniHandle document(IniNew(1));
        // Gives the document a section of its own. In the row without entries "Part" is never
        // created, so the count taken below is 1 and would grow if reading added the section.
        IniSetString(document.get(), "Other", "Key", "1");
        for (const auto& [key, value] : row.entries)
            IniSetString(document.get(), "Part", key.c_str(), value.c_str());
        const int32_t sections = IniGetNumSections(document.get());

        const vks_registration::ComponentSection read =
            vks_registration::readComponentSection(document.get(), "Part", k_Directory);
        EXPECT_EQ(read.type, row.type) << row.what;
        const GUID none{};
        // An identifier that is missing or does not parse is expected as all zeros, so equality
        // with the zero GUID must match the row's flag.
        EXPECT_EQ(same(read.identifier, none), row.nullIdentifier) << row.what;
        EXPECT_STREQ(read.fileName.c_str(), row.fileName) << row.what;
        EXPECT_EQ(read.fileNameCompleted, row.completed) << row.what;
        EXPECT_EQ(read.schemaVersion, row.schemaVersion) << row.what;
        EXPECT_EQ(read.fragmentRegistered, row.fragmentRegistered) << row.what;
        EXPECT_EQ(read.lastInstalledSchemaVersion, row.lastInstalled) << row.what;
        EXPECT_STREQ(read.pnp.c_str(), row.pnp) << row.what;

        // Reading stores nothing: the completed name is the registrar's to keep.
        EXPECT_EQ(IniGetNumSections(document.get()), sections) << row.what;
        const char* stored = nullptr;
        // Rows without a file name have nothing stored to compare. For the completed row this must
        // still find "x.vke", not the full path.
        if (IniGetString(document.get(), "Part", "FileName", &stored) == 1) {
            EXPECT_EQ(std::string(stored), row.entries.back().second) << row.what;
        }
    }
}

TEST(ComponentSection, BracedAndBareIdentifiersReadTheSame) {
    vks_registration::OwnedIniHandle document(IniNew(1));
    IniSetString(document.get(), "A", "Identifier", k_Id);
    IniSetString(document.get(), "B", "Identifier", k_BracedId);
    const GUID a =
        vks_registration::readComponentSection(document.get(), "A", k_Directory).identifier;
    const GUID b =
        vks_registration::readComponentSection(document.get(), "B", k_Directory).identifier;
    EXPECT_TRUE(same(a, b));
    // Two identifiers that both failed to parse would also be equal, so the value must be shown
    // not to be null.
    EXPECT_FALSE(same(a, GUID{}));
}

TEST(ComponentSection, AnExpertsBindingClassesAreReadWhole) {
    vks_registration::OwnedIniHandle document(IniNew(1));
    // 402 characters with the braces, long enough to show up a value cut at a small fixed buffer.
    const std::string classes = "{" + std::string(400, 'c') + "}";
    IniSetString(document.get(), "E", "BINDING_CLASSES", classes.c_str());
    EXPECT_EQ(std::string(vks_registration::readComponentSection(document.get(), "E", k_Directory)
                              .bindingClasses.c_str()),
              classes);
}

}  // namespace
