// The component reader: every section named in "ZULComponents" becomes a
// registered component whose kind, revision and fields follow from its keys.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "linux_registrar_fixture.h"

namespace {

using vks_test::narrow;
using vks_test::Record;
using vks_test::sameGuid;

// Each test writes a registration text, constructs a registrar on it and fetches the resulting
// component by identifier through Record, which frees its copy when it goes out of scope. The
// fixture keeps one registrar at a time: construct() releases the previous one, so a reference
// from an earlier round of a loop must not be used after the next call. The values checked come
// from the returned record, while file() and stored() show whether construction also changed the
// registration file.
const GUID k_Id = {0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};
// The identifier of a component whose own is missing or malformed. Such a component is still
// registered and can be fetched by this value.
const GUID k_Zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const char k_IdBare[] = "790F6A90-E0D8-11D3-AA15-005004D131EE";
const char k_IdBraced[] = "{790F6A90-E0D8-11D3-AA15-005004D131EE}";

// A registration file with one component section c holding the given lines.
std::string withComponent(const std::string& lines) {
    // The given lines come last, so they all fall into section c. The SchemaVersion under [ZUL]
    // belongs to another section and does not make c a dictionary.
    return "[ZUL]\nSchemaVersion=0\n[ZULComponents]\nc=c\n[c]\n" + lines;
}

struct KindCase {
    const char* name;
    // Has to include an Identifier that reads as k_Id, because the test looks the component up by
    // it.
    std::string lines;
    _vksComponentType type;
    // 2 for a dictionary, 3 for either kind of expert.
    uint32_t revision;
};

class ComponentKind : public vks_test::LinuxRegistrarTest,
                      public ::testing::WithParamInterface<KindCase> {};

TEST_P(ComponentKind, FollowsFromTheKeysOfTheSection) {
    const KindCase& c = GetParam();
    CvksLinuxRegistrar& registrar = construct(withComponent(c.lines));
    Record record(registrar, k_Id);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(record->type, c.type);
    EXPECT_EQ(record->revision, c.revision);
    // The size is the same whichever kind was chosen.
    EXPECT_EQ(record->size, 80u);
    EXPECT_EQ(narrow(record->name), "c");
}

// SchemaVersion is decisive before PnP, and PnP before the fallback to an object expert. The
// presence of the key counts, not its value: "new" is no number, yet the section is still a
// dictionary.
const KindCase k_KindCases[] = {
    {"SchemaVersionMakesADictionary",
     std::string("Identifier=") + k_IdBare + "\nFileName=d.out\nSchemaVersion=3\n",
     vksDataDictionary, 2},
    {"SchemaVersionWinsOverPnP",
     std::string("Identifier=") + k_IdBare + "\nFileName=d.out\nSchemaVersion=3\nPnP=p\n",
     vksDataDictionary, 2},
    {"PnPMakesAResourceExpert",
     std::string("Identifier=") + k_IdBraced + "\nFileName=x.vke\nPnP=p\n", vksResourceExpert, 3},
    {"IdentifierAndFileNameMakeAnObjectExpert",
     std::string("Identifier=") + k_IdBraced + "\nFileName=x.vke\n", vksObjectExpert, 3},
    {"ANonNumericSchemaVersionStillMakesADictionary",
     std::string("Identifier=") + k_IdBare + "\nFileName=d.out\nSchemaVersion=new\n",
     vksDataDictionary, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, ComponentKind, ::testing::ValuesIn(k_KindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

class ComponentReader : public vks_test::LinuxRegistrarTest {};

TEST_F(ComponentReader, ADictionaryCarriesItsValuesAndTheirDefaults) {
    struct Case {
        std::string lines;
        uint32_t schemaVersion, fragmentRegistered, lastInstalled;
        std::string prefix;
    };
    // The defaults are 0, 0, 0xFFFFFFFF and an empty prefix. Text that is not a whole number gives
    // the default, so "1.5" reads as 0xFFFFFFFF rather than 1. 4294967296 is one more than 32 bits
    // can hold and gives 0, while 4294967295 still fits and happens to equal its default.
    const Case cases[] = {
        {"SchemaVersion=5\nFragmentRegistered=23\nLastInstalledSchemaVersion=4\nPrefix=ab\n", 5, 23,
         4, "ab"},
        {"SchemaVersion=5\n", 5, 0, 0xFFFFFFFFu, ""},
        {"SchemaVersion=x\nFragmentRegistered=abc\nLastInstalledSchemaVersion=1.5\n", 0, 0,
         0xFFFFFFFFu, ""},
        {"SchemaVersion=4294967296\nLastInstalledSchemaVersion=4294967295\n", 0, 0, 0xFFFFFFFFu,
         ""},
    };
    for (const Case& c : cases) {
        CvksLinuxRegistrar& registrar = construct(
            withComponent(std::string("Identifier=") + k_IdBare + "\nFileName=dd\n" + c.lines));
        Record record(registrar, k_Id);
        ASSERT_EQ(record.result(), S_OK) << c.lines;
        const _vksDataDictionaryDetail& detail = record->detail.dictionary;
        EXPECT_EQ(detail.schemaVersion, c.schemaVersion) << c.lines;
        EXPECT_EQ(detail.fragmentRegistered, c.fragmentRegistered) << c.lines;
        EXPECT_EQ(detail.lastInstalledSchemaVersion, c.lastInstalled) << c.lines;
        // A missing Prefix gives an empty string, not a null pointer.
        ASSERT_NE(detail.prefix, nullptr) << c.lines;
        EXPECT_EQ(narrow(detail.prefix), c.prefix) << c.lines;
        // A dictionary's file name is never completed.
        EXPECT_EQ(narrow(record->fileName), "dd") << c.lines;
        EXPECT_EQ(detail.reservedText1, nullptr);
        EXPECT_EQ(detail.reservedText2, nullptr);
    }
}

TEST_F(ComponentReader, AResourceExpertCarriesItsPnP) {
    // The surrounding quotes are dropped in reading, while the colon and the space inside them
    // stay part of the value.
    CvksLinuxRegistrar& registrar = construct(withComponent(
        std::string("Identifier=") + k_IdBraced + "\nFileName=/opt/x.vke\nPnP=\"usb:12 34\"\n"));
    Record record(registrar, k_Id);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(narrow(record->detail.resource.pnp), "usb:12 34");
}

TEST_F(ComponentReader, IdentifiersReadWithOrWithoutBraces) {
    struct Case {
        std::string text;
        GUID expected;
    };
    // Accepted are 36 characters bare or 38 with both braces, in either letter case. One digit too
    // many, one too few, an opening brace without its partner, or no text at all gives the zero
    // identifier instead of a partial one.
    const Case cases[] = {
        {k_IdBare, k_Id},
        {k_IdBraced, k_Id},
        {"790f6a90-e0d8-11d3-aa15-005004d131ee", k_Id},
        {std::string(k_IdBare) + "0", k_Zero},
        {std::string(k_IdBare).substr(1), k_Zero},
        {std::string("{") + k_IdBare, k_Zero},
        {"", k_Zero},
    };
    for (const Case& c : cases) {
        CvksLinuxRegistrar& registrar =
            construct(withComponent("Identifier=" + c.text + "\nFileName=/x.vke\n"));
        Record record(registrar, c.expected);
        ASSERT_EQ(record.result(), S_OK) << c.text;
        EXPECT_EQ(narrow(record->name), "c") << c.text;
    }
}

TEST_F(ComponentReader, AnExpertsBareFileNameIsCompletedInTheSystemDirectory) {
    CvksLinuxRegistrar& registrar =
        construct(withComponent(std::string("Identifier=") + k_IdBraced + "\nFileName=x.vke\n"));
    Record record(registrar, k_Id);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(narrow(record->fileName), "/c/zq-rt/system/x.vke");
    // In the document, which was written to the file at once.
    EXPECT_EQ(stored("c", "FileName"), "/c/zq-rt/system/x.vke");
}

TEST_F(ComponentReader, AFileNameWithASeparatorIsLeftAsItIsAndTheFileUntouched) {
    // As the file holds them (escaped) and as they read.
    const std::pair<const char*, const char*> names[] = {
        {"\"c:\\\\dir\\\\x.vke\"", "c:\\dir\\x.vke"},
        {"/opt/x.vke", "/opt/x.vke"},
        {"sub/x.vke", "sub/x.vke"},
    };
    for (const auto& name : names) {
        // Any separator is enough to prevent completion: a backslash, a leading slash or the one
        // inside the relative "sub/x.vke".
        const std::string text = withComponent(std::string("Identifier=") + k_IdBraced +
                                               "\nFileName=" + name.first + "\n");
        CvksLinuxRegistrar& registrar = construct(text);
        Record record(registrar, k_Id);
        ASSERT_EQ(record.result(), S_OK);
        EXPECT_EQ(narrow(record->fileName), name.second);
        // The whole text is compared, so even a rewrite that kept the values but changed the
        // escaping would show.
        EXPECT_EQ(file(), text) << name.first;
    }
}

TEST_F(ComponentReader, ASectionWithoutFileNameGainsNone) {
    const std::string text = withComponent(std::string("Identifier=") + k_IdBraced + "\n");
    CvksLinuxRegistrar& registrar = construct(text);
    Record record(registrar, k_Id);
    ASSERT_EQ(record.result(), S_OK);
    // An empty name is not completed either, which would otherwise yield the bare system
    // directory.
    EXPECT_EQ(narrow(record->fileName), "");
    EXPECT_EQ(file(), text);
}

TEST_F(ComponentReader, ANameWithoutSectionIsAnObjectExpertWithoutIdentifier) {
    const std::string text = "[ZUL]\nSchemaVersion=0\n[ZULComponents]\nlost=lost\n";
    CvksLinuxRegistrar& registrar = construct(text);
    // With no section to read, the name from the list is all the component has, so it is found
    // under the zero identifier.
    Record record(registrar, k_Zero);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(record->type, vksObjectExpert);
    EXPECT_EQ(narrow(record->name), "lost");
    EXPECT_EQ(file(), text);
}

TEST_F(ComponentReader, TheSectionReadLaterReplacesAnEarlierOfTheSameIdentifier) {
    // The bare and the braced spelling read as the same identifier, so the two sections compete
    // for one registration.
    CvksLinuxRegistrar& registrar =
        construct(std::string("[ZULComponents]\nfirst=first\nsecond=second\n") +
                  "[first]\nIdentifier=" + k_IdBare + "\nFileName=/a.vke\n" +
                  "[second]\nIdentifier=" + k_IdBraced + "\nFileName=/b.vke\nPnP=p\n");
    Record record(registrar, k_Id);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(narrow(record->name), "second");
    EXPECT_EQ(record->type, vksResourceExpert);
    IvksEnumComponent* enumerator = nullptr;
    // Without PnP, the first section would be an object expert. An empty enumeration of that kind
    // shows that it was replaced, not merely hidden behind the second.
    ASSERT_EQ(registrar.EnumComponents(vksObjectExpert, &enumerator), S_OK);
    _vksComponent2 none = {};
    // Starts at a value other than 0, so that the check below proves Next wrote the count even
    // though it returned nothing.
    ULONG fetched = 9;
    EXPECT_EQ(enumerator->Next(1, &none, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    enumerator->Release();
}

TEST_F(ComponentReader, ValuesCountUpTo259Characters) {
    // 305 characters in all: the slash, 300 letters and ".vke". The first 259 are kept, so the
    // suffix is lost. The leading slash keeps completion from putting a directory in front and
    // shifting the cut.
    const std::string longName = "/" + std::string(300, 'p') + ".vke";
    CvksLinuxRegistrar& registrar = construct(
        withComponent(std::string("Identifier=") + k_IdBraced + "\nFileName=" + longName + "\n"));
    Record record(registrar, k_Id);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(narrow(record->fileName), longName.substr(0, 259));
}

}  // namespace
