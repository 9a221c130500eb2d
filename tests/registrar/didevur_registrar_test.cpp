// The file-backed registrar through its registration file: construction on
// a fresh directory, the settings of "ZUL", data dictionary registration,
// the registry operations, the interfaces, and writes that fail.

#include <errno.h>

#include <gtest/gtest.h>

#include "registrar/component_record.h"
#include "registrar/linux_registrar.h"
#include "registrar/didevur_registrar_fixture.h"
#include "support/file_call_faults.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

using vks_test::construct;
using vks_test::crlf;
using vks_test::k_ZulDictionaryID;
using vks_test::recordOf;
using vks_test::wide;

const std::vector<std::string> k_Defaults = {
    "[vksdd]",
    "FileName = \"/c/zq-rt/system/vksdd.out\"",
    "FragmentRegistered = 0",
    "Identifier = \"790F6A90-E0D8-11D3-AA15-005004D131EE\"",
    "LastInstalledSchemaVersion = 0",
    "Prefix = \"vk\"",
    "SchemaVersion = 0",
    "",
    "[ZUL]",
    "ConfigFile = \"/c/zq-rt/system/config3.vks\"",
    "SchemaVersion = 0",
    "",
    "[ZULComponents]",
    "vksdd = \"vksdd\"",
    "",
};

// Counts the replacements of files, which is what every write of the
// registration file ends with.
int s_renames = 0;
int countingRename(const char* from, const char* to) {
    ++s_renames;
    using Rename = int (*)(const char*, const char*);
    return reinterpret_cast<Rename>(zqrtGetSyscall("rename"))(from, to);
}

class Registrar : public testing::Test {
protected:
    void countWrites() {
        s_renames = 0;
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(countingRename));
    }

    void store(const std::string& text) {
        dir.root().writeFile(vks_test::k_RegistrationFile, text);
    }

    vks_test::SystemDirectory dir;
};

TEST_F(Registrar, FreshDirectoryGetsTheDefaults) {
    auto registrar = construct();
    EXPECT_EQ(dir.registration(), crlf(k_Defaults));

    _vksComponent2 record = {};
    ASSERT_EQ(registrar->GetComponent(k_ZulDictionaryID, &record), S_OK);
    EXPECT_EQ(wide(record.name), u"vksdd");
    EXPECT_EQ(wide(record.fileName), u"/c/zq-rt/system/vksdd.out");
    EXPECT_EQ(record.type, vksDataDictionary);
    vksutilsFreeComponent2(&record);
}

TEST_F(Registrar, ReadableFileGetsNoDefaults) {
    store("[ZUL]\nCacheSize=7\n");
    countWrites();
    auto registrar = construct();
    EXPECT_EQ(s_renames, 0);
    ULONG value = 1;
    EXPECT_EQ(registrar->GetSchemaVersion(&value), S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(registrar->GetStorageServerCacheSize(&value), S_OK);
    EXPECT_EQ(value, 7u);
    WCHAR* path = nullptr;
    EXPECT_EQ(registrar->GetConfigurationPath(&path), S_OK);
    EXPECT_EQ(wide(path), u"c:\\zq-rt\\system\\config3.vks");
    vksFree(path);
}

TEST_F(Registrar, UnreadableFileIsReplacedByTheDefaults) {
    store("\xFF\xFE[\0Z\0U\0L\0]\0");
    construct();
    EXPECT_EQ(dir.registration(), crlf(k_Defaults));
}

// Stored "ConfigFile" values and what GetConfigurationPath answers.
struct ConfigCase {
    const char* file;
    const char16_t* answer;
};

class ConfigurationPath : public Registrar, public testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigurationPath, Answers) {
    store(GetParam().file);
    auto registrar = construct();
    WCHAR* path = nullptr;
    ASSERT_EQ(registrar->GetConfigurationPath(&path), S_OK);
    EXPECT_EQ(wide(path), GetParam().answer);
    vksFree(path);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ConfigurationPath,
    testing::Values(ConfigCase{"[ZUL]\nSchemaVersion=1\n", u"c:\\zq-rt\\system\\config3.vks"},
                    ConfigCase{"[ZUL]\nConfigFile=\"\"\n", u"c:\\zq-rt\\system\\config3.vks"},
                    ConfigCase{"[ZUL]\nConfigFile=CONFIG3.VKS\n", u"/c/zq-rt/system/CONFIG3.VKS"},
                    ConfigCase{"[ZUL]\nConfigFile=/opt/store/other.vks\n", u"/opt/store/other.vks"},
                    ConfigCase{"[ZUL]\nConfigFile=\"a\\\\b.vks\"\n", u"a\\b.vks"}));

TEST_F(Registrar, SetConfigurationPathStoresBareNamesInTheSystemDirectory) {
    auto registrar = construct();
    countWrites();
    EXPECT_EQ(registrar->SetConfigurationPath(u"config3.vks"), S_OK);
    EXPECT_EQ(s_renames, 1);
    // The stored value is the full path, which differs from the argument.
    EXPECT_EQ(registrar->SetConfigurationPath(u"config3.vks"), S_OK);
    EXPECT_EQ(s_renames, 2);
    EXPECT_EQ(registrar->SetConfigurationPath(u"/C/ZQ-RT/SYSTEM/CONFIG3.VKS"), S_OK);
    EXPECT_EQ(s_renames, 2);
    EXPECT_EQ(registrar->SetConfigurationPath(u"/data/mine.vks"), S_OK);
    EXPECT_EQ(s_renames, 3);
    EXPECT_NE(dir.registration().find("ConfigFile = \"/data/mine.vks\"\r\n"), std::string::npos);
    EXPECT_EQ(registrar->SetConfigurationPath(nullptr), E_POINTER);
}

TEST_F(Registrar, SchemaVersionIsWrittenOnlyWhenItChanges) {
    auto registrar = construct();
    countWrites();
    EXPECT_EQ(registrar->SetSchemaVersion(0), S_OK);
    EXPECT_EQ(s_renames, 0);
    EXPECT_EQ(registrar->SetSchemaVersion(4294967295u), S_OK);
    EXPECT_EQ(s_renames, 1);
    ULONG version = 0;
    EXPECT_EQ(registrar->GetSchemaVersion(&version), S_OK);
    EXPECT_EQ(version, 4294967295u);
    EXPECT_EQ(registrar->GetSchemaVersion(nullptr), E_POINTER);
}

TEST_F(Registrar, UnreadableNumbersReadAsTheirDefaults) {
    store("[ZUL]\nSchemaVersion=x\nCacheSize=-1\n");
    auto registrar = construct();
    ULONG value = 9;
    EXPECT_EQ(registrar->GetSchemaVersion(&value), S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(registrar->GetStorageServerCacheSize(&value), S_OK);
    EXPECT_EQ(value, 33554432u);
    // An unreadable stored value differs from any new one.
    countWrites();
    EXPECT_EQ(registrar->SetSchemaVersion(0), S_OK);
    EXPECT_EQ(s_renames, 1);
}

TEST_F(Registrar, CacheSizeIsStoredAndWritten) {
    auto registrar = construct();
    ULONG size = 0;
    EXPECT_EQ(registrar->GetStorageServerCacheSize(&size), S_OK);
    EXPECT_EQ(size, 33554432u);
    countWrites();
    EXPECT_EQ(registrar->SetStorageServerCacheSize(5), S_OK);
    EXPECT_EQ(s_renames, 1);
    EXPECT_NE(dir.registration().find("[ZUL]\r\nCacheSize = 5\r\n"), std::string::npos);
    EXPECT_EQ(registrar->GetStorageServerCacheSize(nullptr), E_POINTER);
}

TEST_F(Registrar, OperationsItDoesNotOfferFailAndChangeNothing) {
    auto registrar = construct();
    const std::string before = dir.registration();
    WCHAR* text = nullptr;
    ULONG value = 0;
    EXPECT_EQ(registrar->GetSDKPath(&text), E_FAIL);
    EXPECT_EQ(registrar->SetSDKPath(u"/x"), E_FAIL);
    EXPECT_EQ(registrar->GetStorageClientCacheSize(&value), E_FAIL);
    EXPECT_EQ(registrar->SetStorageClientCacheSize(1), E_FAIL);
    EXPECT_EQ(registrar->GetSnapshotPath(&text), E_FAIL);
    EXPECT_EQ(registrar->SetSnapshotPath(u"/x"), E_FAIL);
    EXPECT_EQ(registrar->UnregisterComponent(k_ZulDictionaryID), E_FAIL);
    _vksComponent2 record = {};
    EXPECT_EQ(registrar->GetComponent(k_ZulDictionaryID, &record), S_OK);
    vksutilsFreeComponent2(&record);
    EXPECT_EQ(dir.registration(), before);
}

// Binding classes are indexed by the reader of the registrar that callers
// receive; this one reads none, so no class has an expert.
TEST_F(Registrar, IndexesNoBindingClassesOfItsOwn) {
    dir.writeProduct("a.vkr",
                     "[ZULComponents]\nobjx=objx\n[objx]\n"
                     "Identifier={E0000001-0000-0000-0000-000000000000}\nFileName=x.vke\n"
                     "BINDING_CLASSES={E0000001-0000-0000-0000-000000000000}:1:"
                     "{B0000001-0000-0000-0000-000000000000}\n");
    auto registrar = construct();
    const GUID bindingClass = {0xB0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    ULONG count = 7;
    GUID* identifiers = reinterpret_cast<GUID*>(&count);
    EXPECT_EQ(registrar->GetComponentsForBindingClass(vksObjectExpert, bindingClass, &count,
                                                      &identifiers),
              VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(identifiers, nullptr);
}

TEST_F(Registrar, RegisterComponentDispatchesByType) {
    auto registrar = construct();
    WCHAR name[] = u"ui";
    WCHAR file[] = u"/x/ui.vke";
    _vksComponent2 record = recordOf(vksUIProvider, name, file, {1, 2, 3, {4, 5, 6, 7, 8, 9}});
    EXPECT_EQ(registrar->RegisterComponent(&record), E_FAIL);
    record.type = static_cast<_vksComponentType>(3);
    EXPECT_EQ(registrar->RegisterComponent(&record), E_FAIL);
    EXPECT_EQ(registrar->RegisterComponent(nullptr), E_POINTER);
    // Experts are recorded by the component reader's registrar; this one
    // accepts them and records nothing.
    const std::string before = dir.registration();
    record.type = vksObjectExpert;
    EXPECT_EQ(registrar->RegisterComponent(&record), S_OK);
    record.type = vksResourceExpert;
    EXPECT_EQ(registrar->RegisterComponent(&record), S_OK);
    EXPECT_EQ(dir.registration(), before);
}

TEST_F(Registrar, RegisterDataDictionaryWritesItsSectionAndUpdatesTheRegistry) {
    auto registrar = construct();
    WCHAR name[] = u"vksdd2";
    WCHAR file[] = u"/opt/dd.out";
    _vksComponent2 record = recordOf(vksDataDictionary, name, file, k_ZulDictionaryID);
    record.detail.dictionary.schemaVersion = 12;
    record.detail.dictionary.fragmentRegistered = 23;
    record.detail.dictionary.lastInstalledSchemaVersion = 4294967295u;
    EXPECT_EQ(registrar->RegisterComponent(&record), S_OK);

    const std::string file_ = dir.registration();
    EXPECT_NE(file_.find(crlf({"[vksdd2]", "FileName = \"/opt/dd.out\"", "FragmentRegistered = 23",
                               "Identifier = \"790F6A90-E0D8-11D3-AA15-005004D131EE\"",
                               "LastInstalledSchemaVersion = 4294967295", "Prefix = \"\"",
                               "SchemaVersion = 12", ""})),
              std::string::npos);
    EXPECT_NE(file_.find("vksdd2 = \"vksdd2\"\r\n"), std::string::npos);

    _vksComponent2 copy = {};
    ASSERT_EQ(registrar->GetComponent(k_ZulDictionaryID, &copy), S_OK);
    EXPECT_EQ(wide(copy.name), u"vksdd2");
    EXPECT_EQ(wide(copy.fileName), u"/opt/dd.out");
    EXPECT_EQ(copy.detail.dictionary.prefix, nullptr);
    EXPECT_EQ(copy.detail.dictionary.schemaVersion, 12u);
    EXPECT_EQ(copy.detail.dictionary.fragmentRegistered, 23u);
    EXPECT_EQ(copy.detail.dictionary.lastInstalledSchemaVersion, 4294967295u);
    vksutilsFreeComponent2(&copy);

    record.name = nullptr;
    EXPECT_EQ(registrar->RegisterComponent(&record), E_POINTER);
}

TEST_F(Registrar, GetComponentAndEnumerationReadTheRegistry) {
    auto registrar = construct();
    _vksComponent2 record = {};
    record.revision = 77;
    EXPECT_EQ(registrar->GetComponent({9, 9, 9, {9}}, &record), E_INVALIDARG);
    EXPECT_EQ(record.revision, 77u);
    EXPECT_EQ(registrar->GetComponent(k_ZulDictionaryID, nullptr), E_POINTER);

    IvksEnumComponent* enumerator = nullptr;
    EXPECT_EQ(registrar->EnumComponents(vksDataDictionary, nullptr), E_POINTER);
    ASSERT_EQ(registrar->EnumComponents(vksDataDictionary, &enumerator), S_OK);
    _vksComponent2 records[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(enumerator->Next(2, records, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(wide(records[0].name), u"vksdd");
    vksutilsFreeComponent2(&records[0]);
    enumerator->Release();
}

TEST_F(Registrar, AllInterfacesShareOneObjectAndOneCount) {
    auto registrar = construct();
    IvksDowngradeRegistrar* downgrade = nullptr;
    ASSERT_EQ(
        registrar->QueryInterface(IID_IvksDowngradeRegistrar, reinterpret_cast<void**>(&downgrade)),
        S_OK);
    IvksRegistrar* primary = nullptr;
    ASSERT_EQ(downgrade->QueryInterface(IID_IvksRegistrar, reinterpret_cast<void**>(&primary)),
              S_OK);
    EXPECT_EQ(static_cast<void*>(primary),
              static_cast<void*>(static_cast<IvksRegistrar2*>(registrar.get())));
    EXPECT_EQ(registrar->AddRef(), 4u);
    EXPECT_EQ(registrar->Release(), 3u);

    struct Case {
        const GUID* iid;
        void* expected;
    } cases[] = {
        {&IID_IUnknown, static_cast<IvksRegistrar2*>(registrar.get())},
        {&IID_IvksRegistrar2, static_cast<IvksRegistrar2*>(registrar.get())},
        {&IID_IvksDidevurRegistrarEx, static_cast<IvksDidevurRegistrarEx*>(registrar.get())},
        {&IID_IvksDynamicRegistrar, static_cast<IvksDynamicRegistrar*>(registrar.get())},
        {&IID_IvksDowngradeRegistrar, downgrade},
    };
    for (const Case& c : cases) {
        void* object = nullptr;
        ASSERT_EQ(primary->QueryInterface(*c.iid, &object), S_OK);
        EXPECT_EQ(object, c.expected);
        static_cast<IUnknown*>(object)->Release();
    }
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(primary->QueryInterface(IID_IvksEnumComponent, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(primary->QueryInterface(IID_IvksRegistrar, nullptr), E_POINTER);

    IvksDidevurRegistrarEx* ex = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IvksDidevurRegistrarEx, reinterpret_cast<void**>(&ex)),
              S_OK);
    EXPECT_EQ(ex->Release(), 3u);
    EXPECT_EQ(downgrade->Release(), 2u);
    EXPECT_EQ(primary->Release(), 1u);
}

TEST_F(Registrar, ResetDDUpdatedFlagsAcknowledgesMergedDictionaries) {
    dir.writeProduct(
        "a.vkr",
        "[ZULComponents]\ndd=dd\n[dd]\nIdentifier=00000000-0000-0000-0000-000000000001\n"
        "FileName=dd\nSchemaVersion=3\n");
    auto registrar = construct();
    const GUID dd = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    _vksComponent2 record = {};
    ASSERT_EQ(registrar->GetComponent(dd, &record), S_OK);
    EXPECT_EQ(record.detail.dictionary.fragmentRegistered, 23u);
    vksutilsFreeComponent2(&record);

    IvksDidevurRegistrarEx* ex = nullptr;
    ASSERT_EQ(registrar->QueryInterface(IID_IvksDidevurRegistrarEx, reinterpret_cast<void**>(&ex)),
              S_OK);
    countWrites();
    EXPECT_EQ(ex->ResetDDUpdatedFlags(), S_OK);
    EXPECT_EQ(s_renames, 1);
    EXPECT_NE(dir.registration().find("[dd]\r\nFileName = \"/c/zq-rt/system/dd.out\"\r\n"
                                      "FragmentRegistered = 0\r\n"),
              std::string::npos);
    ASSERT_EQ(registrar->GetComponent(dd, &record), S_OK);
    EXPECT_EQ(record.detail.dictionary.fragmentRegistered, 0u);
    vksutilsFreeComponent2(&record);
    // Nothing is marked any more: no write.
    EXPECT_EQ(ex->ResetDDUpdatedFlags(), S_OK);
    EXPECT_EQ(s_renames, 1);
    ex->Release();
}

// Writes that fail: the caller still hears S_OK, the file stays whole, the
// document keeps the change, and one error line names the file.
struct WriteFault {
    const char* call;
    zqrtSyscallPtr hook;
    const char* reason;
};

class FailingWrite : public Registrar, public testing::WithParamInterface<WriteFault> {};

TEST_P(FailingWrite, IsTracedAndLeavesTheFileWhole) {
    auto registrar = construct();
    const std::string before = dir.registration();
    zqrtSetSyscall(GetParam().call, GetParam().hook);
    std::vector<std::string> lines =
        vks_test::tracedBy([&] { EXPECT_EQ(registrar->SetStorageServerCacheSize(99), S_OK); });
    zqrtResetSyscalls();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0].rfind("Error: Could not write registration file /c/zq-rt/system/vks.vkr: ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
    EXPECT_EQ(dir.registration(), before);
    ULONG size = 0;
    EXPECT_EQ(registrar->GetStorageServerCacheSize(&size), S_OK);
    EXPECT_EQ(size, 99u);
    for (const std::string& name : dir.names()) EXPECT_EQ(name.find("ini$$"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingWrite,
    testing::Values(WriteFault{"rename",
                               reinterpret_cast<zqrtSyscallPtr>(vks_test::refusedRename<EROFS>),
                               "renamed"},
                    WriteFault{"write",
                               reinterpret_cast<zqrtSyscallPtr>(vks_test::failingWrite<ENOSPC>),
                               "disk full"}));

TEST_F(Registrar, LinuxRegistrarIsConstructedTheSameWay) {
    auto registrar = construct<CvksLinuxRegistrar>();
    EXPECT_EQ(dir.registration(), crlf(k_Defaults));
}

}  // namespace
