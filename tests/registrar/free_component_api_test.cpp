// vksutilsFreeComponent2 as a caller of libvksutils.so sees it: which blocks
// of the module heap it gives back, by the record's type.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "api/heap_ledger.h"
#include "vksutils/vksutils.h"

namespace {

// Builds records by hand out of blocks of the module heap, frees each with the exported call and
// counts the blocks that come back. Each row of the table stands for one record type: block fills
// the strings, and the ledger's live count is read before the filling, after it and after the
// free. Whatever the record did not own is given back last, so each row must end at the count it
// began with.
WCHAR* block(const char16_t* text) {
    // One more unit for the terminator: "vk" takes (2 + 1) * 2 = 6 bytes.
    const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    WCHAR* copy = static_cast<WCHAR*>(vksAlloc(static_cast<uint32_t>(bytes)));
    memcpy(copy, text, bytes);
    return copy;
}

struct FreeCase {
    int type;
    size_t released;  // blocks given back
};

TEST(FreeComponent2, GivesBackTheStringsTheTypeOwnsAndNothingElse) {
    const FreeCase rows[] = {
        {vksDataDictionary, 5},
        {vksObjectExpert, 2},
        {vksResourceExpert, 3},
        {vksUIProvider, 2},
        {0, 2},
        {3, 2},
    };
    for (const FreeCase& row : rows) {
        const size_t before = vks_test::liveHeapBlocks();
        _vksComponent2 record;
        memset(&record, 0, sizeof record);
        record.size = VKS_COMPONENT2_SIZE;
        record.type = static_cast<_vksComponentType>(row.type);
        record.name = block(u"name");
        record.fileName = block(u"/c/zq-rt/system/file.out");
        WCHAR* unowned[3] = {nullptr, nullptr, nullptr};
        switch (row.type) {
            case vksDataDictionary:
                record.detail.dictionary.reservedText1 = block(u"one");
                record.detail.dictionary.prefix = block(u"vk");
                record.detail.dictionary.reservedText2 = block(u"two");
                record.detail.dictionary.schemaVersion = 3;
                break;
            case vksResourceExpert:
                record.detail.resource.pnp = block(u"pnp");
                break;
            case vksObjectExpert:
            case vksUIProvider:
                // Numbers, not strings: a free that took them for pointers would hand the heap
                // addresses it never gave out.
                record.detail.expert.value1 = 0x12345678;
                record.detail.expert.value2 = 0x9ABCDEF0;
                break;
            default:
                // A type without detail: whatever its detail holds is not
                // the record's to give back.
                unowned[0] = block(u"not owned");
                record.detail.dictionary.prefix = unowned[0];
                break;
        }
        const size_t allocated = vks_test::liveHeapBlocks() - before;

        EXPECT_EQ(vksutilsFreeComponent2(&record), S_OK);
        // Type 3 allocates 3 blocks and 1 stays live after the call, so 3 - 1 = 2 were released; a
        // dictionary gives 5 - 0 = 5.
        EXPECT_EQ(allocated - (vks_test::liveHeapBlocks() - before), row.released)
            << "type " << row.type;
        EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
        // The record's own fields are left as they were.
        EXPECT_EQ(record.size, VKS_COMPONENT2_SIZE);
        // The pointer stays set although its block is gone, so the record must not be read or
        // freed again.
        EXPECT_NE(record.name, nullptr);
        // Only the default case fills a slot, and without this its block would keep the count
        // above before.
        for (WCHAR* text : unowned) vksFree(text);
        EXPECT_EQ(vks_test::liveHeapBlocks(), before);
    }
    EXPECT_EQ(vksutilsFreeComponent2(nullptr), S_OK);
}

}  // namespace
