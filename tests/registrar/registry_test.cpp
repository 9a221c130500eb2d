// The registry against a std::map of the same identifiers: random
// registrations, replacements, removals, lookups and ordered walks over
// blocks small enough that every operation crosses block boundaries, splits
// and joins, and over blocks of the real size; and registrations that meet
// an exhausted heap at each allocation of each way a block can grow.

#include "registrar/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "foundation/guid_order.h"
#include "support/allocation_fault.h"

namespace {

// A component that knows how many of its kind are alive, so that a
// component the registry drops or keeps twice shows.
class CountedComponent : public CvksComponent {
public:
    explicit CountedComponent(const GUID& id) {
        identifier = id;
        ++s_alive;
    }
    ~CountedComponent() override { --s_alive; }
    static int s_alive;
};
int CountedComponent::s_alive = 0;

// The i-th identifier of a universe.  The low bytes of Data4 make each one
// distinct; Data1 (with its top bit), Data2 and Data3 take only a few values,
// so that equal leading fields often leave the later ones to decide.
GUID identifierAt(uint32_t i) {
    const uint32_t mixed = i * 2654435761u;
    GUID id = {(mixed >> 29) * 0x20000001u,
               static_cast<uint16_t>((mixed >> 27) & 1),
               static_cast<uint16_t>((mixed >> 25) & 1 ? 0xFFFF : 0),
               {static_cast<uint8_t>(mixed >> 17), 0, 0, 0, 0, 0, static_cast<uint8_t>(i >> 8),
                static_cast<uint8_t>(i)}};
    return id;
}

using Model = std::map<GUID, CvksComponent*>;

class RegistryTest : public ::testing::Test {
protected:
    ~RegistryTest() override {
        registry.reset();
        EXPECT_EQ(CountedComponent::s_alive, 0) << "components left behind or destroyed twice";
    }

    // Registers a new component of the identifier in both, and checks that
    // the one it replaced (if any) came back to the caller.
    void insert(const GUID& id) {
        std::unique_ptr<CvksComponent> component(new CountedComponent(id));
        CvksComponent* const made = component.get();
        registry->insert(component);
        CvksComponent*& modelled = model[id];
        ASSERT_EQ(component.get(), modelled);
        modelled = made;
    }

    // Removals and lookups never allocate: they run where no allocation
    // may fail (a destructor, a lookup under the registrar's lock).
    void remove(const GUID& id) {
        const Model::iterator found = model.find(id);
        std::unique_ptr<CvksComponent> removed;
        {
            vks_test::AllocationFault counting(0);
            removed = registry->remove(id);
            ASSERT_EQ(counting.allocations(), 0u);
        }
        ASSERT_EQ(removed.get(), found == model.end() ? nullptr : found->second);
        if (found != model.end()) model.erase(found);
    }

    CvksComponent* find(const GUID& id, size_t* position = nullptr) {
        vks_test::AllocationFault counting(0);
        CvksComponent* const found = registry->find(id, position);
        EXPECT_EQ(counting.allocations(), 0u);
        return found;
    }

    CvksComponent* modelled(const GUID& id) const {
        const Model::const_iterator found = model.find(id);
        return found == model.end() ? nullptr : found->second;
    }

    // The whole registry in order, and the walk of an enumerator over the
    // universe (present and absent identifiers alike) with one position.
    void expectAsModelled(const std::vector<GUID>& sortedUniverse) {
        ASSERT_EQ(registry->size(), model.size());
        Model::const_iterator expected = model.begin();
        registry->forEach([&](const RegistryKey& key, CvksComponent& component) {
            ASSERT_NE(expected, model.end());
            EXPECT_TRUE(identifierOf(key) == expected->first);
            EXPECT_EQ(&component, expected->second);
            ++expected;
        });
        EXPECT_EQ(expected, model.end());
        size_t position = 0;
        for (const GUID& id : sortedUniverse) {
            ASSERT_EQ(find(id, &position), modelled(id));
        }
    }

    std::unique_ptr<CvksRegistry> registry;
    Model model;
};

struct ModelCase {
    size_t blockCapacity;
    uint32_t universe;
    uint32_t operations;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << "blocks of " << c.blockCapacity << ", " << c.universe << " identifiers";
}

class RegistryModelTest : public RegistryTest, public ::testing::WithParamInterface<ModelCase> {};

// Phases that fill, drain and churn the registry, each drawing identifiers
// at random or walking them up or down (the orders that fill a block from
// its end or its front); a walk that keeps its position across every change
// and a lookup with a made-up position run beside them.
TEST_P(RegistryModelTest, AgreesWithAnOrderedMapThroughEveryChange) {
    const ModelCase c = GetParam();
    registry.reset(new CvksRegistry(c.blockCapacity));
    std::vector<GUID> universe;
    for (uint32_t i = 0; i < c.universe; ++i) universe.push_back(identifierAt(i));
    std::vector<GUID> sorted = universe;
    std::sort(sorted.begin(), sorted.end());

    struct Phase {
        int insertPercent;
        int removePercent;
        int walk;  // 0 at random, +1 up, -1 down
    };
    const Phase phases[] = {{90, 5, 0},   {20, 70, 0}, {100, 0, +1}, {0, 100, +1},
                            {100, 0, -1}, {45, 45, 0}, {0, 100, -1}, {60, 30, 0}};
    std::mt19937 random(20270102);
    size_t walkPosition = 0;
    size_t walkIndex = 0;
    for (const Phase& phase : phases) {
        size_t orderly = random() % c.universe;
        for (uint32_t step = 0; step < c.operations; ++step) {
            const GUID& id = phase.walk == 0 ? universe[random() % c.universe]
                                             : sorted[orderly % c.universe];
            orderly += phase.walk == -1 ? c.universe - 1 : 1;
            const int roll = static_cast<int>(random() % 100);
            if (roll < phase.insertPercent) {
                insert(id);
            } else if (roll < phase.insertPercent + phase.removePercent) {
                remove(id);
            } else {
                size_t madeUp = random() * 0x10001u;
                ASSERT_EQ(find(id, &madeUp), modelled(id));
                ASSERT_EQ(find(id), modelled(id));
            }
            if (HasFatalFailure()) return;

            const GUID& walked = sorted[walkIndex];
            ASSERT_EQ(find(walked, &walkPosition), modelled(walked));
            if (++walkIndex == sorted.size()) {
                walkIndex = 0;
                walkPosition = 0;
            }
            if (step % 997 == 0) {
                expectAsModelled(sorted);
                if (HasFatalFailure()) return;
            }
        }
        expectAsModelled(sorted);
        if (HasFatalFailure()) return;
    }

    registry->clear();
    model.clear();
    EXPECT_EQ(CountedComponent::s_alive, 0);
    insert(universe[0]);
    expectAsModelled(sorted);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, RegistryModelTest,
                         ::testing::Values(ModelCase{4, 300, 4000}, ModelCase{5, 1000, 6000},
                                           ModelCase{64, 3000, 12000},
                                           ModelCase{CvksRegistry::k_BlockCapacity, 12000, 30000}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return "Capacity" + std::to_string(info.param.blockCapacity);
                         });

// Each way a registration can need memory, refused at each of its
// allocations in turn: the registry stays as it was and the component stays
// the caller's; once nothing is refused the registration goes through.
struct GrowthCase {
    const char* what;
    std::vector<uint32_t> before;  // registered first, in this order
    uint32_t added;
};

void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.what; }

class RegistryGrowthTest : public RegistryTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(RegistryGrowthTest, ARefusedAllocationLeavesTheRegistryAsItWas) {
    const GrowthCase& c = GetParam();
    std::vector<GUID> sorted;
    for (uint32_t i : c.before) sorted.push_back(identifierAt(i));
    sorted.push_back(identifierAt(c.added));
    std::sort(sorted.begin(), sorted.end());

    uint32_t k = 1;
    for (;; ++k) {
        registry.reset(new CvksRegistry(4));
        model.clear();
        for (uint32_t i : c.before) insert(identifierAt(i));
        std::unique_ptr<CvksComponent> component(new CountedComponent(identifierAt(c.added)));
        CvksComponent* const made = component.get();
        bool refused = false;
        bool struck = false;
        {
            vks_test::AllocationFault fault(k);
            try {
                registry->insert(component);
            } catch (const std::bad_alloc&) {
                refused = true;
            }
            struck = fault.struck();
        }
        if (!struck) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(component.get(), nullptr);
            model[identifierAt(c.added)] = made;
            expectAsModelled(sorted);
            break;
        }
        EXPECT_TRUE(refused) << "allocation " << k;
        EXPECT_EQ(component.get(), made) << "allocation " << k;
        expectAsModelled(sorted);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(k, 1u) << "the registration needed no memory";
}

// The universe index of the identifier of each rank among the first 64,
// in ascending identifier order.
std::vector<uint32_t> indicesByRank() {
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 64; ++i) indices.push_back(i);
    std::sort(indices.begin(), indices.end(),
              [](uint32_t a, uint32_t b) { return identifierAt(a) < identifierAt(b); });
    return indices;
}

// The registry holds the identifiers of beforeRanks (registered in that
// order, into blocks of 4) when the one of addedRank is added.
GrowthCase growthCase(const char* what, const std::vector<size_t>& beforeRanks, size_t addedRank) {
    const std::vector<uint32_t> byRank = indicesByRank();
    GrowthCase made{what, {}, byRank[addedRank]};
    for (size_t rank : beforeRanks) made.before.push_back(byRank[rank]);
    return made;
}

// With blocks of 4, registering 11 to 17 fills one block; 19 to 25 then
// fill a second one and 27 starts a third.
INSTANTIATE_TEST_SUITE_P(
    EveryWayToGrow, RegistryGrowthTest,
    ::testing::Values(growthCase("FirstEntry", {}, 10), growthCase("FirstBlockGrows", {11, 13}, 12),
                      growthCase("FullBlockSplits", {11, 13, 15, 17}, 14),
                      growthCase("FullBlockSplitsBelowItsFirst", {11, 13, 15, 17}, 1),
                      growthCase("BeyondTheLastStartsABlock", {11, 13, 15, 17}, 30),
                      growthCase("FullMiddleBlockSplits", {11, 13, 15, 17, 19, 21, 23, 25, 27},
                                 22)),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.what); });

}  // namespace
