// One registrar shared by several threads: settings written and read,
// dictionaries registered and acknowledged, components copied and
// enumerated, all at once.  Every operation on the document and the file
// holds the registrar's lock, so the file written last is a whole document
// holding what the last writer stored.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "registrar/didevur/registrar_fixture.h"
#include "vksutils/vksutils.h"

namespace {

constexpr int k_Threads = 4;
constexpr int k_Rounds = 20;

void work(CvksDidevurRegistrar& registrar, int thread) {
    for (int round = 0; round < k_Rounds; ++round) {
        ULONG size = 0;
        EXPECT_EQ(registrar.SetStorageServerCacheSize(thread * 1000 + round), S_OK);
        EXPECT_EQ(registrar.GetStorageServerCacheSize(&size), S_OK);

        WCHAR* path = nullptr;
        EXPECT_EQ(registrar.GetConfigurationPath(&path), S_OK);
        vksFree(path);

        WCHAR name[] = u"vksdd";
        WCHAR file[] = u"/c/zq-rt/system/vksdd.out";
        _vksComponent2 record =
            vks_test::recordOf(vksDataDictionary, name, file, vks_test::k_ZulDictionaryID);
        record.detail.dictionary.fragmentRegistered = 23;
        EXPECT_EQ(registrar.RegisterComponent(&record), S_OK);
        EXPECT_EQ(registrar.ResetDDUpdatedFlags(), S_OK);

        _vksComponent2 copy = {};
        EXPECT_EQ(registrar.GetComponent(vks_test::k_ZulDictionaryID, &copy), S_OK);
        vksutilsFreeComponent2(&copy);

        IvksEnumComponent* enumerator = nullptr;
        ASSERT_EQ(registrar.EnumComponents(vksDataDictionary, &enumerator), S_OK);
        ULONG fetched = 0;
        EXPECT_EQ(enumerator->Next(1, &copy, &fetched), S_OK);
        if (fetched == 1) vksutilsFreeComponent2(&copy);
        enumerator->Release();
    }
}

TEST(ConcurrentRegistrar, ThreadsShareOneDocumentAndFile) {
    vks_test::SystemDirectory dir;
    auto registrar = vks_test::construct();
    std::vector<std::thread> threads;
    for (int t = 0; t < k_Threads; ++t) threads.emplace_back(work, std::ref(*registrar), t);
    for (std::thread& thread : threads) thread.join();

    ULONG size = 0;
    ASSERT_EQ(registrar->GetStorageServerCacheSize(&size), S_OK);
    IniHandle* written = IniNew(1);
    ASSERT_EQ(IniReadFile(written, vks_test::k_RegistrationFile), 0);
    EXPECT_EQ(IniGetFirstErrorLine(written), -1);
    uint32_t stored = 0;
    EXPECT_EQ(IniGetUInt32(written, "ZUL", "CacheSize", &stored), 1);
    EXPECT_EQ(stored, size);
    EXPECT_EQ(IniGetUInt32(written, "vksdd", "FragmentRegistered", &stored), 1);
    EXPECT_EQ(stored, 0u);
    IniDispose(written);
}

}  // namespace
