// An uninstall reaches the disk with the construction that finds the product
// file gone: its one write of the registration file leaves out the removed
// product's components, so every reader of the file -- the string-resource
// reader included -- stops seeing them, and the next construction has
// nothing left to write.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "registrar/didevur_registrar_fixture.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

using vks_test::construct;

struct UninstallCase {
    const char* name;
    std::string removedProduct;
    std::string keptProduct;
    // A component of the removed product, and a string resource of a
    // component file that the file then answers.
    const char* removedComponent;
    const char16_t* componentFile;
    const char16_t* resource;
    std::string resourceLeft;
};

void PrintTo(const UninstallCase& c, std::ostream* out) { *out << c.name; }

int g_writes = 0;

int countingRename(const char* from, const char* to) {
    if (strstr(to, "/vks.vkr") != nullptr) ++g_writes;
    return reinterpret_cast<int (*)(const char*, const char*)>(zqrtGetSyscall("rename"))(from, to);
}

// Constructs a registrar and releases it, counting its writes of the file.
int constructCountingWrites() {
    g_writes = 0;
    zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(&countingRename));
    construct();
    zqrtSetSyscall("rename", nullptr);
    return g_writes;
}

std::string resourceOf(const char16_t* componentFile, const char16_t* resource) {
    char* text = nullptr;
    if (vksGetStringResource(":", componentFile, resource, &text, 1024) != S_OK) {
        return "<none>";
    }
    const std::string answer = text;
    vksFree(text);
    return answer;
}

class Uninstall : public testing::TestWithParam<UninstallCase> {
protected:
    vks_test::SystemDirectory dir;
};

TEST_P(Uninstall, ReachesTheFileInTheConstructionsOneWrite) {
    dir.writeProduct("a.vkr", GetParam().removedProduct);
    dir.writeProduct("b.vkr", GetParam().keptProduct);
    construct();
    dir.remove("a.vkr");
    EXPECT_EQ(constructCountingWrites(), 1);
    const std::string registration = dir.registration();
    EXPECT_EQ(registration.find(std::string("[") + GetParam().removedComponent + "]"),
              std::string::npos)
        << registration;
    EXPECT_EQ(registration.find("/c/zq-rt/system/a.vkr"), std::string::npos) << registration;
    EXPECT_EQ(resourceOf(GetParam().componentFile, GetParam().resource), GetParam().resourceLeft);
    EXPECT_EQ(constructCountingWrites(), 0);
    EXPECT_EQ(dir.registration(), registration);
}

const std::string k_Dictionaries =
    "[ZULComponents]\ndd=dd\n[dd]\nIdentifier={D0000001-0000-0000-0000-000000000001}\n"
    "FileName=dd\nSchemaVersion=1\nTitle=Removed\n";
const std::string k_OtherDictionary =
    "[ZULComponents]\nkept=kept\n[kept]\nIdentifier={D0000002-0000-0000-0000-000000000002}\n"
    "FileName=kept\nSchemaVersion=1\nTitle=Kept\n";
// Two products whose experts share one component file.
const std::string k_RemovedExpert =
    "[ZULComponents]\nea=ea\n[ea]\nIdentifier={E0000001-0000-0000-0000-000000000001}\n"
    "FileName=shared.vke\n"
    "BINDING_CLASSES=\"{E0000001-0000-0000-0000-000000000001}:1:"
    "{C0000001-0000-0000-0000-000000000001}\"\n";
const std::string k_KeptExpert =
    "[ZULComponents]\neb=eb\n[eb]\nIdentifier={E0000002-0000-0000-0000-000000000002}\n"
    "FileName=shared.vke\n"
    "BINDING_CLASSES=\"{E0000002-0000-0000-0000-000000000002}:1:"
    "{C0000002-0000-0000-0000-000000000002}\"\n";

INSTANTIATE_TEST_SUITE_P(
    Products, Uninstall,
    testing::Values(UninstallCase{"Dictionary", k_Dictionaries, k_OtherDictionary, "dd",
                                  u"/c/zq-rt/system/dd.out", u"Title", "<none>"},
                    UninstallCase{"ExpertSharingAComponentFile", k_RemovedExpert, k_KeptExpert,
                                  "ea", u"/c/zq-rt/system/shared.vke", u"BINDING_CLASSES",
                                  "{E0000002-0000-0000-0000-000000000002}:1:"
                                  "{C0000002-0000-0000-0000-000000000002}"}));

}  // namespace
