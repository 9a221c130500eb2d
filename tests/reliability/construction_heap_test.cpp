// Constructing the registrar callers receive with one allocation refused at
// a time.  The construction merges each product file and writes the
// registration file after each, so running out of memory may stop it between
// products: the file must then be absent or a whole document, and the next
// construction, on a full heap, must converge to exactly the file that a
// construction never interrupted writes.  Leaks are the asan leg's to find.

#include <gtest/gtest.h>
#include <stdio.h>

#include <new>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "registrar/linux_registrar.h"
#include "support/system_directory.h"
#include "support/allocation_fault.h"

namespace {

using vks_test::AllocationFault;

constexpr int k_Products = 3;

void writeProducts(vks_test::SystemDirectory& dir) {
    for (int p = 0; p < k_Products; ++p) {
        const std::string dd = "dd" + std::to_string(p);
        const std::string expert = "ox" + std::to_string(p);
        const std::string ddId = "{D000000" + std::to_string(p) + "-0000-0000-0000-000000000000}";
        const std::string expertId = "{E000000" + std::to_string(p) +
                                     "-0000-0000-0000-000000000000}";
        dir.writeProduct("product" + std::to_string(p) + ".vkr",
                         "[ZULComponents]\n" + dd + "=" + dd + "\n" + expert + "=" + expert + "\n" +
                             "[" + dd + "]\nIdentifier=" + ddId + "\nFileName=" + dd +
                             "\nSchemaVersion=" + std::to_string(p + 1) + "\n" + "[" + expert +
                             "]\nIdentifier=" + expertId + "\nFileName=" + expert +
                             ".vke\nPnP=x\nBINDING_CLASSES=" + expertId + ":1:" + ddId + "\n",
                         vks_test::k_Billennium + p);
    }
}

void constructOnce() {
    CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(u"/c/zq-rt/system/vks.vkr");
    registrar->AddRef();
    registrar->Release();
}

bool isWholeOrAbsent(const vks_test::SystemDirectory& dir) {
    const std::string bytes = dir.registration();
    if (bytes.empty()) return true;
    if (bytes.size() < 4 || bytes.compare(bytes.size() - 4, 4, "\r\n\r\n") != 0) return false;
    IniHandle* document = IniNew(1);
    const bool whole = IniReadFile(document, vks_test::k_RegistrationFile) == 0 &&
                       IniGetFirstErrorLine(document) == -1;
    IniDispose(document);
    return whole;
}

TEST(ConstructionOnAnExhaustedHeap, TheNextConstructionConverges) {
    std::string reference;
    uint32_t count = 0;
    {
        vks_test::SystemDirectory dir;
        writeProducts(dir);
        AllocationFault counter(0);
        constructOnce();
        count = counter.allocations();
        reference = dir.registration();
    }
    ASSERT_GT(count, 0u);
    ASSERT_FALSE(reference.empty());
    // Every allocation among the first hundred, then about a hundred more
    // spread evenly over the rest: each round merges and writes every product.
    const uint32_t stride = count > 100 ? (count - 100) / 100 + 1 : 1;
    uint32_t rounds = 0;
    uint32_t raised = 0;
    for (uint32_t k = 1; k <= count; k += (k <= 100 ? 1 : stride)) {
        vks_test::SystemDirectory dir;
        writeProducts(dir);
        {
            AllocationFault fault(k);
            try {
                constructOnce();
            } catch (const std::bad_alloc&) {
                ++raised;
            }
        }
        ++rounds;
        EXPECT_TRUE(isWholeOrAbsent(dir)) << "allocation " << k;
        constructOnce();
        EXPECT_EQ(dir.registration(), reference) << "allocation " << k << " of " << count;
        EXPECT_TRUE(dir.root().temporaryFiles().empty()) << "allocation " << k;
    }
    EXPECT_GT(raised, 0u);
    printf("registrar construction: %u allocations, %u refused in turn, %u of them raised\n", count,
           rounds, raised);
}

}  // namespace
