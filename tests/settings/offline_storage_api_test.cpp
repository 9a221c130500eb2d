// The marker of an offline storage in a received text, and the name behind
// it.

#include <gtest/gtest.h>

#include <string>

#include "api/heap_ledger.h"
#include "api/owned_text.h"
#include "vksutils/vksutils.h"

namespace {

// Compared by address, never by content. It is no heap block, so it must not reach takeText.
WCHAR k_Untouched[] = u"untouched";

struct MarkerCase {
    const WCHAR* text;
    int32_t flag;
    const char16_t* name;  // null: the name pointer is left as it was
};

TEST(OfflineStorage, FindsTheMarkerAndTheNameBehindIt) {
    // The name runs from behind the first marker to the next colon or the end, so a later "=" or a
    // second marker belongs to it. Letter case counts. "VKSVKSOFFLINESTORAGE=Late" begins with a
    // false start, after which the search must still find the marker.
    const MarkerCase cases[] = {
        {u"VKSOFFLINESTORAGE=Demo:rest:of:text", 1, u"Demo"},
        {u"VKSOFFLINESTORAGE=Demo", 1, u"Demo"},
        {u"VKSOFFLINESTORAGE=", 1, u""},
        {u"VKSOFFLINESTORAGE=:x", 1, u""},
        {u"ncalrpc:VKSOFFLINESTORAGE=Two=Parts:1", 1, u"Two=Parts"},
        {u"VKSVKSOFFLINESTORAGE=Late", 1, u"Late"},
        {u"VKSOFFLINESTORAGE=First VKSOFFLINESTORAGE=Second", 1, u"First VKSOFFLINESTORAGE=Second"},
        {u"vksofflinestorage=Demo", 0, nullptr},
        {u"VKSOFFLINESTORAGE", 0, nullptr},
        {u"VKSOFFLINE STORAGE=Demo", 0, nullptr},
        {u"", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.text ? std::string(c.text, c.text + std::u16string(c.text).size())
                            : std::string("<null>"));
        // Neither 0 nor 1, so an answer of 0 proves that the flag was written.
        int32_t flag = 7;
        WCHAR* name = k_Untouched;
        EXPECT_EQ(vksIsOfflineStorage(c.text, &flag, &name), S_OK);
        EXPECT_EQ(flag, c.flag);
        if (c.name == nullptr) {
            // No marker leaves the pointer alone, whereas a marker with nothing behind it hands
            // out an empty text.
            EXPECT_EQ(name, k_Untouched);
        } else {
            EXPECT_EQ(vks_test::takeText(name), std::u16string(c.name));
        }
        // Without a name pointer only the flag is answered.
        flag = 7;
        EXPECT_EQ(vksIsOfflineStorage(c.text, &flag, nullptr), S_OK);
        EXPECT_EQ(flag, c.flag);
    }
    // Counts over the whole table, so a block left behind by one of the calls without a name
    // pointer would show too.
    EXPECT_EQ(vks_test::liveHeapBlocks(), 0u);
}

TEST(OfflineStorage, RefusesANullFlagAndReportsAnExhaustedHeap) {
    WCHAR* name = k_Untouched;
    // The refusal comes before the name is touched, unlike the failed copy below, which sets the
    // name to null.
    EXPECT_EQ(vksIsOfflineStorage(u"VKSOFFLINESTORAGE=Demo", nullptr, &name), E_POINTER);
    EXPECT_EQ(name, k_Untouched);

    // A name that cannot be copied is no offline storage: the flag stays 0.
    int32_t flag = 7;
    vks_test::failHeapAllocation(1);
    EXPECT_EQ(vksIsOfflineStorage(u"VKSOFFLINESTORAGE=Demo", &flag, &name), E_OUTOFMEMORY);
    // Disarmed before the checks, so that no later allocation can fail.
    vks_test::failHeapAllocation(0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(vks_test::liveHeapBlocks(), 0u);
}

TEST(DefaultStorage, KnowsTheTwoConfigurationFilesInAnyCase) {
    // Only what follows the last "/" is compared, and it must match in full. A null path counts as
    // the default storage, an empty one does not. In the last row the low byte of 0x0173 is 0x73,
    // the letter s, so cutting characters down to bytes would wrongly match config.vks.
    const struct {
        const WCHAR* path;
        int32_t expected;
    } cases[] = {
        {u"/c/zq-rt/system/CONFIG3.VKS", 1},
        {u"config.vks", 1},
        {u"/c/zq-rt/system/Config.Vks", 1},
        {nullptr, 1},
        {u"/c/zq-rt/system/config2.vks", 0},
        {u"/c/zq-rt/system/", 0},
        {u"", 0},
        {u"config.vks/", 0},
        {u"/c/config.vks.bak", 0},
        {u"xconfig.vks", 0},
        {u"\\c\\config.vks", 0},  // only "/" separates
        {u"config.vk\u0173", 0},  // narrows to "config.vk?"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vksIsDefaultStorage(c.path), c.expected)
            << (c.path ? std::string(c.path, c.path + std::u16string(c.path).size()) : "<null>");
    }
}

}  // namespace
