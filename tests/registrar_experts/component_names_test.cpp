// Names the registration file cannot hold are refused by RegisterComponent
// before anything is written, whatever the kind of component.

#include <gtest/gtest.h>

#include <string>

#include "linux_registrar_fixture.h"

namespace {

using vks_test::Record;

// Records with names of the caller's choice are passed to RegisterComponent, and the registration
// file is compared before and after or read again by a second construction. NamedRecord owns the
// strings that its record points to and fits the record to the kind of component. Refused names
// have to leave the file unchanged, and an accepted name has to come back as it was given.
const GUID k_New = {0xE0000009, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
// The dictionary "vksdd", which a newly constructed registrar already has.
const GUID k_ZulDictionaryID = {
    0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};

// A record of the caller's, of any kind the registrar records.
class NamedRecord {
public:
    // The record holds bare pointers into the strings of this object. The object has to outlive
    // each use of the record and must not be copied, as the copy's record would still point into
    // the first object.
    NamedRecord(_vksComponentType type, const std::u16string& name)
        : m_name(name), m_fileName(u"/c/zq-rt/system/new.out"), m_text(u"p"), m_record() {
        m_record.size = 80;
        m_record.revision = type == vksDataDictionary ? 2 : 3;
        m_record.type = type;
        m_record.identifier = k_New;
        // For an empty name this points at the terminator, so the registrar sees an empty string
        // and not a null pointer.
        m_record.name = &m_name[0];
        m_record.fileName = &m_fileName[0];
        // Only the detail that belongs to the kind is filled in; an object expert gets neither.
        if (type == vksDataDictionary) m_record.detail.dictionary.prefix = &m_text[0];
        if (type == vksResourceExpert) m_record.detail.resource.pnp = &m_text[0];
    }
    _vksComponent2* get() { return &m_record; }

private:
    std::u16string m_name;
    std::u16string m_fileName;
    std::u16string m_text;
    _vksComponent2 m_record;
};

class RefusedComponentName : public vks_test::LinuxRegistrarTest,
                             public testing::WithParamInterface<const char16_t*> {};

TEST_P(RefusedComponentName, IsInvalidAndWritesNothing) {
    CvksLinuxRegistrar& registrar = construct();
    const std::string before = file();
    for (_vksComponentType type : {vksDataDictionary, vksObjectExpert, vksResourceExpert}) {
        NamedRecord record(type, GetParam());
        EXPECT_EQ(registrar.RegisterComponent(record.get()), E_INVALIDARG) << type;
        EXPECT_EQ(file(), before) << type;
    }
    // Asking for the identifier fails too, so no refused record stayed in memory.
    EXPECT_EQ(Record(registrar, k_New).result(), E_INVALIDARG);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedComponentName,
                         testing::Values(u"", u"a\n[b]", u"a\rb", u"[b]", u";c", u"#h", u"a=b",
                                         u"a]", u" a", u"a ", u"a\t", u"Pump Line1",
                                         u"Press Line0001", u"ZUL", u"zulcomponents",
                                         u"Registration", u"VKRContentsSection",
                                         u"RegistrationDigest"));

class ComponentNames : public vks_test::LinuxRegistrarTest {};

TEST_F(ComponentNames, ARefusedNameLeavesTheStoresDictionaryRegistered) {
    CvksLinuxRegistrar& registrar = construct();
    // Written as it stands, this name would end its line and open a section [b].
    NamedRecord record(vksDataDictionary, u"a\n[b]");
    EXPECT_EQ(registrar.RegisterComponent(record.get()), E_INVALIDARG);
    CvksLinuxRegistrar& again = construct();
    Record dictionary(again, k_ZulDictionaryID);
    ASSERT_EQ(dictionary.result(), S_OK);
    EXPECT_EQ(vks_test::narrow(dictionary->name), "vksdd");
}

TEST_F(ComponentNames, NamesTheFileCanHoldAreRegisteredAndReadBack) {
    CvksLinuxRegistrar& registrar = construct();
    NamedRecord record(vksDataDictionary, u"Pump Line 1a");
    EXPECT_EQ(registrar.RegisterComponent(record.get()), S_OK);
    // The second construction reads the file, so the name has passed through it and was not just
    // kept in memory.
    CvksLinuxRegistrar& again = construct();
    Record registered(again, k_New);
    ASSERT_EQ(registered.result(), S_OK);
    EXPECT_EQ(vks_test::narrow(registered->name), "Pump Line 1a");
}

TEST_F(ComponentNames, AnExpertWithoutANameIsRefusedAsADictionaryIs) {
    CvksLinuxRegistrar& registrar = construct();
    const std::string before = file();
    for (_vksComponentType type : {vksDataDictionary, vksObjectExpert, vksResourceExpert}) {
        NamedRecord record(type, u"x");
        // A null name gives E_POINTER, unlike an empty one, which gives E_INVALIDARG.
        record.get()->name = nullptr;
        EXPECT_EQ(registrar.RegisterComponent(record.get()), E_POINTER) << type;
    }
    EXPECT_EQ(file(), before);
}

}  // namespace
