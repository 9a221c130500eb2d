// The defaults a start gives a registration document it cannot read: the
// same entries, in the same order, for the registrar that writes them and the
// tool that shows what a start would build.

#include <gtest/gtest.h>

#include <string>

#include "ini/ini.h"
#include "registration/owned_ini_handle.h"
#include "registration/registration_defaults.h"

namespace {

int32_t collectLine(void* sink, const char* text) {
    *static_cast<std::string*>(sink) += std::string(text) + "\n";
    return 0;
}

std::string textOf(IniHandle* document) {
    std::string text;
    EXPECT_EQ(IniWrite(document, &collectLine, &text), 0);
    return text;
}

// What a start writes into an empty system directory.
constexpr char k_DefaultsText[] =
    "[vksdd]\n"
    "FileName = \"/c/zq-rt/system/vksdd.out\"\n"
    "FragmentRegistered = 0\n"
    "Identifier = \"790F6A90-E0D8-11D3-AA15-005004D131EE\"\n"
    "LastInstalledSchemaVersion = 0\n"
    "Prefix = \"vk\"\n"
    "SchemaVersion = 0\n"
    "\n"
    "[ZUL]\n"
    "ConfigFile = \"/c/zq-rt/system/config3.vks\"\n"
    "SchemaVersion = 0\n"
    "\n"
    "[ZULComponents]\n"
    "vksdd = \"vksdd\"\n"
    "\n";

TEST(RegistrationDefaults, AnEmptyDocumentGetsTheStoresFileSchemaAndDictionary) {
    vks_registration::OwnedIniHandle document(IniNew(1));
    vks_registration::applyRegistrationDefaults(document.get());
    EXPECT_EQ(textOf(document.get()), k_DefaultsText);
}

// A file read in part keeps what it holds of the store's settings where the
// setters would keep it: a configuration file that differs only in case and
// the schema version 0 stay as they are.
TEST(RegistrationDefaults, ADocumentReadInPartKeepsEqualSettings) {
    struct Case {
        const char* what;
        const char* configFile;
        const char* expectedConfigFile;
    };
    const Case cases[] = {
        {"the same path in other case", "/C/ZQ-RT/SYSTEM/CONFIG3.VKS",
         "/C/ZQ-RT/SYSTEM/CONFIG3.VKS"},
        {"another path", "/c/other.vks", "/c/zq-rt/system/config3.vks"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        vks_registration::OwnedIniHandle document(IniNew(1));
        ASSERT_EQ(IniSetString(document.get(), "ZUL", "ConfigFile", row.configFile), 1);
        ASSERT_EQ(IniSetString(document.get(), "ZUL", "SchemaVersion", "0"), 1);
        vks_registration::applyRegistrationDefaults(document.get());
        const char* stored = nullptr;
        ASSERT_EQ(IniGetString(document.get(), "ZUL", "ConfigFile", &stored), 1);
        EXPECT_STREQ(stored, row.expectedConfigFile);
        ASSERT_EQ(IniGetString(document.get(), "vksdd", "Prefix", &stored), 1);
        EXPECT_STREQ(stored, "vk");
    }
}

}  // namespace
