// The file-backed registrar on an exhausted heap.  Construction either ends
// with std::bad_alloc, destroying what it built, or gives a registrar; a
// registration either answers E_OUTOFMEMORY with the registered record as it
// was, or succeeds.  The registration file on disk is a whole document
// whatever failed.  Leaks are the leak checker's to find.

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "registrar/didevur_registrar_fixture.h"
#include "registration/registration_document.h"
#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;

// The allocations to refuse, one per round: the first few, then about fifty
// spread evenly over the count an undisturbed run makes (every one of them
// would cost a write of the file each, for thousands of allocations).
std::vector<uint32_t> allocationsToRefuse(uint32_t count) {
    std::vector<uint32_t> chosen;
    const uint32_t stride = count / 50 + 1;
    for (uint32_t k = 1; k <= count; k += (k < 10 ? 1 : stride)) chosen.push_back(k);
    return chosen;
}

template <typename Body>
uint32_t allocationsOf(Body&& body) {
    AllocationFault counter(0);
    body();
    return counter.allocations();
}

void expectWholeFile(const vks_test::SystemDirectory& dir) {
    const std::string bytes = dir.registration();
    if (bytes.empty()) return;
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
}

void writeDictionaryProduct(vks_test::SystemDirectory& dir) {
    dir.writeProduct("a.vkr",
                     "[ZULComponents]\ndd=dd\n[dd]\nIdentifier="
                     "00000000-0000-0000-0000-000000000001\nFileName=dd\n"
                     "SchemaVersion=1\n");
}

TEST(DidevurHeap, ConstructionFailsCleanly) {
    uint32_t count = 0;
    {
        vks_test::SystemDirectory dir;
        writeDictionaryProduct(dir);
        count = allocationsOf([] { vks_test::construct(); });
    }
    ASSERT_GT(count, 0u);
    for (uint32_t k : allocationsToRefuse(count)) {
        vks_test::SystemDirectory dir;
        writeDictionaryProduct(dir);
        {
            AllocationFault fault(k);
            try {
                vks_test::construct();
            } catch (const std::bad_alloc&) {
            }
        }
        expectWholeFile(dir);
    }
}

// Every allocation of the registration document, the document's own
// included, may fail: the construction then raises std::bad_alloc or does
// without, and whatever was made before is given back.
TEST(DidevurHeap, TheRegistrationDocumentFailsCleanlyAtEveryAllocation) {
    const zq::vyn::WideString path(u"/c/zq-rt/system/vks.vkr");
    const uint32_t count =
        allocationsOf([&] { vks_registration::RegistrationDocument document(path); });
    ASSERT_GT(count, 0u);
    uint32_t raised = 0;
    for (uint32_t k = 1; k <= count; ++k) {
        AllocationFault fault(k);
        try {
            vks_registration::RegistrationDocument document(path);
        } catch (const std::bad_alloc&) {
            ++raised;
        }
    }
    EXPECT_GT(raised, 0u);
}

TEST(DidevurHeap, RegisterDataDictionaryLeavesTheRecordWholeOnFailure) {
    vks_test::SystemDirectory dir;
    auto registrar = vks_test::construct();
    WCHAR name[] = u"renamed";
    WCHAR file[] = u"/opt/renamed.out";
    WCHAR prefix[] = u"rn";
    _vksComponent2 record =
        vks_test::recordOf(vksDataDictionary, name, file, vks_test::k_ZulDictionaryID);
    record.detail.dictionary.prefix = prefix;
    const uint32_t count = allocationsOf([&] { registrar->RegisterComponent(&record); });
    WCHAR original[] = u"vksdd";
    WCHAR originalFile[] = u"/c/zq-rt/system/vksdd.out";
    _vksComponent2 back = record;
    back.name = original;
    back.fileName = originalFile;
    ASSERT_EQ(registrar->RegisterComponent(&back), S_OK);
    std::vector<uint32_t> rounds = allocationsToRefuse(count);
    rounds.push_back(count + 1);
    for (uint32_t k : rounds) {
        HRESULT result;
        bool struck;
        {
            AllocationFault fault(k);
            result = registrar->RegisterComponent(&record);
            struck = fault.struck();
        }
        _vksComponent2 copy = {};
        ASSERT_EQ(registrar->GetComponent(vks_test::k_ZulDictionaryID, &copy), S_OK);
        const std::u16string registered = vks_test::wide(copy.name);
        vksutilsFreeComponent2(&copy);
        expectWholeFile(dir);
        if (!struck) {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(registered, u"renamed");
            break;
        }
        if (result == E_OUTOFMEMORY) {
            EXPECT_EQ(registered, u"vksdd") << k;
        } else {
            // The failed allocation was one the document could do without.
            EXPECT_EQ(result, S_OK) << k;
        }
        // Start every round from the store's own dictionary.
        ASSERT_EQ(registrar->RegisterComponent(&back), S_OK);
    }
}

}  // namespace
