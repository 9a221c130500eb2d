// One registrar shared by several threads: settings written and read,
// dictionaries registered and acknowledged, components copied and
// enumerated, all at once.  Every operation on the document and the file
// holds the registrar's lock, so the file written last is a whole document
// holding what the last writer stored; readers of the registry beside the
// writers see every registered record whole, as one registration left it.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "registrar/didevur_registrar_fixture.h"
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

// The store's dictionary as registration number `version` leaves it: its
// schema version, file name and prefix all tell the number.
struct DictionaryVersion {
    explicit DictionaryVersion(uint32_t version) {
        const std::string number = std::to_string(version);
        for (char c : "/c/zq-rt/system/vksdd" + number + ".out") file.push_back(c);
        for (char c : "p" + number) prefix.push_back(c);
        record =
            vks_test::recordOf(vksDataDictionary, &name[0], &file[0], vks_test::k_ZulDictionaryID);
        record.detail.dictionary.schemaVersion = version;
        record.detail.dictionary.prefix = &prefix[0];
    }
    std::u16string name = u"vksdd", file, prefix;
    _vksComponent2 record;
};

bool wholeDictionary(const _vksComponent2& record) {
    const DictionaryVersion expected(record.detail.dictionary.schemaVersion);
    return record.type == vksDataDictionary && record.identifier == vks_test::k_ZulDictionaryID &&
           vks_test::wide(record.name) == expected.name &&
           vks_test::wide(record.fileName) == expected.file &&
           vks_test::wide(record.detail.dictionary.prefix) == expected.prefix;
}

TEST(ConcurrentRegistrar, ReadersBesideWritersSeeEveryRegistrationWhole) {
    constexpr int k_Writers = 2;
    constexpr int k_Readers = 4;
    constexpr uint32_t k_Registrations = 15;
    vks_test::SystemDirectory dir;
    auto registrar = vks_test::construct();
    DictionaryVersion first(1);
    ASSERT_EQ(registrar->RegisterComponent(&first.record), S_OK);
    std::atomic<int> writing{k_Writers};
    std::atomic<int> torn{0};
    std::atomic<int> failures{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < k_Writers; ++w) {
        threads.emplace_back([&, w] {
            for (uint32_t round = 1; round <= k_Registrations; ++round) {
                DictionaryVersion version(round * k_Writers + static_cast<uint32_t>(w));
                if (registrar->RegisterComponent(&version.record) != S_OK) ++failures;
                if (registrar->ResetDDUpdatedFlags() != S_OK) ++failures;
            }
            --writing;
        });
    }
    for (int r = 0; r < k_Readers; ++r) {
        threads.emplace_back([&] {
            do {
                _vksComponent2 copy = {};
                if (registrar->GetComponent(vks_test::k_ZulDictionaryID, &copy) != S_OK) {
                    ++failures;
                    continue;
                }
                if (!wholeDictionary(copy)) ++torn;
                vksutilsFreeComponent2(&copy);

                IvksEnumComponent* enumerator = nullptr;
                if (registrar->EnumComponents(vksDataDictionary, &enumerator) != S_OK) {
                    ++failures;
                    continue;
                }
                _vksComponent2 batch[2];
                ULONG fetched = 0;
                if (enumerator->Next(2, batch, &fetched) != S_FALSE || fetched != 1) ++failures;
                for (ULONG i = 0; i < fetched; ++i) {
                    if (!wholeDictionary(batch[i])) ++torn;
                    vksutilsFreeComponent2(&batch[i]);
                }
                enumerator->Release();
                ++reads;
            } while (writing.load() > 0);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(reads.load(), k_Readers);

    _vksComponent2 last = {};
    ASSERT_EQ(registrar->GetComponent(vks_test::k_ZulDictionaryID, &last), S_OK);
    EXPECT_TRUE(wholeDictionary(last));
    EXPECT_GE(last.detail.dictionary.schemaVersion, k_Registrations * k_Writers);
    vksutilsFreeComponent2(&last);
}

}  // namespace
