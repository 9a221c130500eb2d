// Expert registration: the expert's section is written to the file with its
// braced identifier, bare file name, pnp and binding classes, and a
// registered component of the same identifier is refreshed at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "linux_registrar_fixture.h"
#include "support/allocation_fault.h"

namespace {

using vks_test::narrow;
using vks_test::Record;

const GUID k_X = {0xE0000001, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID k_Y = {0xE0000002, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
const char k_XText[] = "{E0000001-1234-5678-0102-030405060708}";
const char k_YText[] = "{E0000002-1234-5678-0102-030405060708}";
const char k_B1Text[] = "{B0000001-0000-0000-0000-000000000000}";
const char k_B2Text[] = "{B0000002-0000-0000-0000-000000000000}";

// Two experts of experts.vke with binding classes, as the merge leaves them.
std::string twoExperts() {
    return std::string("[ZULComponents]\nobjx=objx\nresy=resy\n") +
           "[objx]\nIdentifier=" + k_XText + "\nFileName=experts.vke\nBINDING_CLASSES=\"" +
           k_XText + ":2:" + k_B1Text + ":" + k_B2Text + "\"\n" + "[resy]\nIdentifier=" + k_YText +
           "\nFileName=experts.vke\nPnP=old\nBINDING_CLASSES=\"" + k_YText + ":1:" + k_B2Text +
           "\"\n";
}

// An expert record of the caller's; the registrar copies what it keeps.
class ExpertRecord {
public:
    ExpertRecord(_vksComponentType type, const std::u16string& name, const GUID& identifier,
                 const std::u16string& fileName, const std::u16string& pnp = u"")
        : m_name(name), m_fileName(fileName), m_pnp(pnp), m_record() {
        m_record.size = 80;
        m_record.revision = 3;
        m_record.type = type;
        m_record.identifier = identifier;
        m_record.name = &m_name[0];
        m_record.fileName = &m_fileName[0];
        if (type == vksResourceExpert) m_record.detail.resource.pnp = &m_pnp[0];
    }
    _vksComponent2* get() { return &m_record; }

private:
    std::u16string m_name;
    std::u16string m_fileName;
    std::u16string m_pnp;
    _vksComponent2 m_record;
};

class ExpertRegistration : public vks_test::LinuxRegistrarTest {};

TEST_F(ExpertRegistration, WritesTheSectionWithTheBareFileName) {
    CvksLinuxRegistrar& registrar = construct("[ZUL]\nSchemaVersion=0\n");
    ExpertRecord expert(vksObjectExpert, u"newx", k_X, u"/a/b/x.vke");
    EXPECT_EQ(registrar.RegisterComponent(expert.get()), S_OK);
    EXPECT_EQ(stored("ZULComponents", "newx"), "newx");
    EXPECT_EQ(stored("newx", "Identifier"), k_XText);
    EXPECT_EQ(stored("newx", "FileName"), "x.vke");
    EXPECT_EQ(stored("newx", "PnP"), "<none>");
    EXPECT_EQ(stored("newx", "BINDING_CLASSES"), "<none>");
    // Not registered until a registrar reads the file again.
    EXPECT_EQ(Record(registrar, k_X).result(), E_INVALIDARG);

    CvksLinuxRegistrar& again = construct();
    Record record(again, k_X);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(record->type, vksObjectExpert);
    EXPECT_EQ(narrow(record->fileName), "/c/zq-rt/system/x.vke");
}

TEST_F(ExpertRegistration, AResourceExpertGetsItsPnP) {
    CvksLinuxRegistrar& registrar = construct("[ZUL]\nSchemaVersion=0\n");
    ExpertRecord expert(vksResourceExpert, u"newy", k_Y, u"y.vke", u"pci:7");
    EXPECT_EQ(registrar.RegisterComponent(expert.get()), S_OK);
    EXPECT_EQ(stored("newy", "PnP"), "pci:7");
    EXPECT_EQ(stored("newy", "FileName"), "y.vke");
    EXPECT_EQ(stored("newy", "BINDING_CLASSES"), "<none>");
}

TEST_F(ExpertRegistration, RefreshesTheRegisteredComponentOfThatIdentifier) {
    CvksLinuxRegistrar& registrar = construct(twoExperts());
    ExpertRecord object(vksObjectExpert, u"renamedx", k_X, u"/a/b/x.vke");
    EXPECT_EQ(registrar.RegisterComponent(object.get()), S_OK);
    {
        Record record(registrar, k_X);
        ASSERT_EQ(record.result(), S_OK);
        EXPECT_EQ(narrow(record->name), "renamedx");
        EXPECT_EQ(narrow(record->fileName), "x.vke");
    }
    ExpertRecord resource(vksResourceExpert, u"resy", k_Y, u"/c/zq-rt/system/experts.vke", u"new");
    EXPECT_EQ(registrar.RegisterComponent(resource.get()), S_OK);
    Record record(registrar, k_Y);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(narrow(record->detail.resource.pnp), "new");
    EXPECT_EQ(narrow(record->fileName), "experts.vke");
    EXPECT_EQ(stored("resy", "PnP"), "new");
}

TEST_F(ExpertRegistration, WritesTheBindingClassesReadForItsFileExactlyOnce) {
    CvksLinuxRegistrar& registrar = construct(twoExperts());
    // The file as the records read at construction name it.
    ExpertRecord object(vksObjectExpert, u"objx", k_X, u"/c/zq-rt/system/experts.vke");
    EXPECT_EQ(registrar.RegisterComponent(object.get()), S_OK);
    EXPECT_EQ(stored("objx", "BINDING_CLASSES"),
              std::string(k_XText) + ":2:" + k_B1Text + ":" + k_B2Text);
    // Registering again writes the same group, not a second one.
    EXPECT_EQ(registrar.RegisterComponent(object.get()), S_OK);
    EXPECT_EQ(stored("objx", "BINDING_CLASSES"),
              std::string(k_XText) + ":2:" + k_B1Text + ":" + k_B2Text);
}

TEST_F(ExpertRegistration, AFileNamedOtherwiseFindsNoBindingClasses) {
    CvksLinuxRegistrar& registrar = construct(twoExperts());
    // Only the exact text of the records' fileName finds the table.
    ExpertRecord object(vksObjectExpert, u"newx", k_X, u"experts.vke");
    EXPECT_EQ(registrar.RegisterComponent(object.get()), S_OK);
    EXPECT_EQ(stored("newx", "BINDING_CLASSES"), "<none>");
    // An existing value is neither written nor removed.
    ExpertRecord again(vksObjectExpert, u"objx", k_X, u"/elsewhere/experts.vke");
    EXPECT_EQ(registrar.RegisterComponent(again.get()), S_OK);
    EXPECT_EQ(stored("objx", "BINDING_CLASSES"),
              std::string(k_XText) + ":2:" + k_B1Text + ":" + k_B2Text);
}

TEST_F(ExpertRegistration, AResourceExpertOverAnObjectExpertLeavesItsDetailAlone) {
    CvksLinuxRegistrar& registrar = construct(twoExperts());
    ExpertRecord resource(vksResourceExpert, u"objx", k_X, u"/c/zq-rt/system/experts.vke", u"pnp");
    EXPECT_EQ(registrar.RegisterComponent(resource.get()), S_OK);
    Record record(registrar, k_X);
    ASSERT_EQ(record.result(), S_OK);
    EXPECT_EQ(record->type, vksObjectExpert);
    EXPECT_EQ(record->detail.expert.value1, 0u);
    EXPECT_EQ(record->detail.expert.value2, 0u);
    EXPECT_EQ(stored("objx", "PnP"), "pnp");
}

TEST_F(ExpertRegistration, AnExhaustedHeapNeverLeavesTheRegisteredExpertWithoutItsTexts) {
    CvksLinuxRegistrar& registrar = construct(twoExperts());
    ExpertRecord resource(vksResourceExpert, u"resy", k_Y, u"/c/zq-rt/system/experts.vke", u"new");
    // The refresh of the registered record makes the last allocations of a
    // registration; count them once the file is in its steady state, then
    // refuse each of the last few in turn.
    ASSERT_EQ(registrar.RegisterComponent(resource.get()), S_OK);
    uint32_t total = 0;
    {
        vks_test::AllocationFault counting(0);
        ASSERT_EQ(registrar.RegisterComponent(resource.get()), S_OK);
        total = counting.allocations();
    }
    ASSERT_GT(total, 8u);
    for (uint32_t k = total - 8; k <= total; ++k) {
        // A write that failed part way may have left its temporary file,
        // which would change the allocations of the next one.
        for (const auto& entry :
             std::filesystem::directory_iterator(m_root.hostPath("/c/zq-rt/system"))) {
            if (entry.path().extension() == ".TMP") std::filesystem::remove(entry.path());
        }
        HRESULT hr = E_FAIL;
        {
            vks_test::AllocationFault fault(k);
            hr = registrar.RegisterComponent(resource.get());
            EXPECT_TRUE(fault.struck()) << k;
        }
        EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << k;
        Record record(registrar, k_Y);
        ASSERT_EQ(record.result(), S_OK) << k;
        EXPECT_EQ(narrow(record->name), "resy") << k;
        EXPECT_EQ(narrow(record->fileName), "experts.vke") << k;
        EXPECT_EQ(narrow(record->detail.resource.pnp), "new") << k;
    }
}

}  // namespace
