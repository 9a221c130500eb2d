// Special files where the registrar and the string-resource reader expect
// registration files: a FIFO, symlinks to /dev/zero and /dev/null, and a
// directory, each as a product file, as vks.vkr and as Last/vks.vkr.  None
// of them may stop a call (a watchdog ends a test that hangs); each reads as
// a file that cannot be read, with a warning that names it, and none is
// ever copied to a ".bad" file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registrar_client.h"
#include "registrar_scenario.h"
#include "support/special_files.h"
#include "support/watchdog.h"

namespace {

using vks_test::SpecialFile;
using vks_test::systemPath;

constexpr time_t k_Billennium = 1000000000;  // its stamp is "1157595136 29440209"

// One dictionary with a string resource.
const char k_Product[] =
    "[ZULComponents]\n"
    "alphadd=alphadd\n"
    "[alphadd]\n"
    "Identifier={A1A1A1A1-0000-0000-0000-000000000001}\n"
    "FileName=alpha\n"
    "SchemaVersion=4\n"
    "Title=Alpha\n";

class SpecialFileAsRegistrationFile : public vks_test::RegistrarScenario,
                                      public testing::WithParamInterface<SpecialFile> {
protected:
    SpecialFileAsRegistrationFile() { umask(022); }

    void plant(const std::string& targetPath) {
        vks_test::plantSpecialFile(m_root.hostPath(targetPath), GetParam(), k_Billennium);
    }

    std::vector<std::string> dictionaries() {
        IvksRegistrar* registrar = nullptr;
        EXPECT_EQ(vksGetRegistrar(&registrar), S_OK);
        std::vector<std::string> names;
        if (registrar == nullptr) return names;
        ClientComponent found[8];
        const int n = clientListComponents(registrar, vksDataDictionary, found, 8);
        for (int i = 0; i < n; ++i) names.push_back(found[i].name);
        clientRelease(registrar);
        return names;
    }

    // No ".bad" file anywhere in the system directory or in Last.
    void expectNoBadCopy() {
        for (const char* directory : {"/c/zq-rt/system", "/c/zq-rt/system/Last"}) {
            if (!m_root.exists(directory)) continue;
            for (const std::string& name : m_root.listing(directory)) {
                EXPECT_EQ(name.find(".bad"), std::string::npos) << directory << "/" << name;
            }
        }
    }

    static bool names(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    vks_test::Watchdog m_watchdog;
};

TEST_P(SpecialFileAsRegistrationFile, AmongProductFilesItIsPassedOverAndTheOthersAreMerged) {
    writeProduct("a.vkr", k_Product);
    plant(systemPath("zz.vkr"));
    std::vector<std::string> merged;
    const std::vector<std::string> lines = tracedBy([&] { merged = dictionaries(); });
    EXPECT_EQ(merged, (std::vector<std::string>{"vksdd", "alphadd"}));
    EXPECT_TRUE(names(lines, "Warning: /c/zq-rt/system/zz.vkr is not a regular file"));
    EXPECT_EQ(vksLoadDataDictionaries(), S_OK);

    // It brought nothing and, as any product file that cannot be read, gets
    // no stamp: a later construction tries it again.
    EXPECT_TRUE(names(lines,
                      "Error: Product registration file /c/zq-rt/system/zz.vkr is not "
                      "merged: it cannot be read"));
    const std::string registration = m_root.readFile(systemPath("vks.vkr"));
    EXPECT_EQ(registration.find("/c/zq-rt/system/zz.vkr"), std::string::npos) << registration;
    expectNoBadCopy();
}

TEST_P(SpecialFileAsRegistrationFile, AsVksVkrItGetsTheDefaults) {
    writeProduct("a.vkr", k_Product);
    plant(systemPath("vks.vkr"));
    char* text = reinterpret_cast<char*>(0x1);
    std::vector<std::string> merged;
    const std::vector<std::string> lines = tracedBy([&] {
        EXPECT_EQ(vksGetStringResource(nullptr, u"alpha.out", u"Title", &text, 100), E_FAIL);
        merged = dictionaries();
    });
    EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
    EXPECT_TRUE(names(lines, "Warning: /c/zq-rt/system/vks.vkr is not a regular file"));
    EXPECT_EQ(merged, (std::vector<std::string>{"vksdd", "alphadd"}));
    EXPECT_EQ(vksLoadDataDictionaries(), S_OK);
    expectNoBadCopy();

    struct stat status;
    ASSERT_EQ(lstat(m_root.hostPath(systemPath("vks.vkr")).c_str(), &status), 0);
    if (GetParam() == SpecialFile::Directory) {
        // Nothing can be renamed over a directory: the registrar holds the
        // defaults in memory only.
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        return;
    }
    // The written file replaced the special one; a device's mode was not
    // handed on to it.
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    text = nullptr;
    ASSERT_EQ(vksGetStringResource(nullptr, u"alpha.out", u"Title", &text, 100), S_OK);
    EXPECT_STREQ(text, "Alpha");
    vksFree(text);
}

TEST_P(SpecialFileAsRegistrationFile, AsLastVksVkrTheResourceIsNotFound) {
    plant(systemPath("Last/vks.vkr"));
    char* text = reinterpret_cast<char*>(0x1);
    const std::vector<std::string> lines = tracedBy([&] {
        EXPECT_EQ(
            vksGetStringResource(", ", u"/c/zq-rt/system/Last/alpha.out", u"Title", &text, 100),
            E_FAIL);
    });
    EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
    EXPECT_TRUE(names(lines, "Warning: /c/zq-rt/system/Last/vks.vkr is not a regular file"));
    expectNoBadCopy();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileAsRegistrationFile,
                         testing::ValuesIn(vks_test::k_SpecialFiles),
                         vks_test::specialFileCaseName);

}  // namespace
