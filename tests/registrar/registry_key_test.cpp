// The registry's search keys order identifiers exactly as the GUID order
// does, and give the identifier back unchanged.

#include <gtest/gtest.h>

#include <random>

#include "foundation/guid_order.h"
#include "registrar/registry_key.h"

namespace {

GUID randomGuid(std::mt19937& random, bool narrow) {
    // Narrow values make equal fields, and so the later fields decide, often.
    auto pick = [&](uint32_t wide) { return narrow ? random() % 3 : random() % wide; };
    GUID id;
    id.Data1 = narrow ? (random() % 2 ? 0x80000000u : 1u) * pick(2) : random();
    id.Data2 = static_cast<uint16_t>(pick(0x10000));
    id.Data3 = static_cast<uint16_t>(pick(0x10000));
    for (uint8_t& byte : id.Data4) byte = static_cast<uint8_t>(narrow ? pick(3) * 0x7F : random());
    return id;
}

TEST(RegistryKey, OrdersAsTheIdentifiersAndGivesThemBack) {
    std::mt19937 random(20261224);
    for (int round = 0; round < 20000; ++round) {
        const bool narrow = round % 2 == 0;
        const GUID a = randomGuid(random, narrow);
        const GUID b = randomGuid(random, narrow);
        const RegistryKey ka = registryKeyOf(a);
        const RegistryKey kb = registryKeyOf(b);
        ASSERT_EQ(ka < kb, a < b);
        ASSERT_EQ(kb < ka, b < a);
        ASSERT_EQ(ka == kb, a == b);
        ASSERT_TRUE(identifierOf(ka) == a);
    }
}

}  // namespace
