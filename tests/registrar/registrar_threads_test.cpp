// Many threads on one registrar: registering, replacing, unregistering,
// looking up and enumerating at once, with references taken and given back
// on every thread and the last one dropped by a worker.  Every record a
// caller gets must be a consistent copy: all its texts and numbers from one
// registration.

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "record_support.h"
#include "registrar/test_registrar.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::guidOf;
using vks_test::textOf;

constexpr uint32_t k_Identifiers = 48;
constexpr int k_Rounds = 4000;

std::u16string tagged(char16_t letter, uint32_t id, uint32_t generation) {
    std::u16string text(1, letter);
    for (char c : std::to_string(id) + ":" + std::to_string(generation)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

// A record of one registration: every field says which identifier and
// which generation it belongs to.
struct Registration {
    Registration(uint32_t id, uint32_t generation)
        : name(tagged(u'n', id, generation)),
          fileName(tagged(u'f', id, generation)),
          prefix(tagged(u'p', id, generation)) {
        record = vks_test::makeRecord(vksDataDictionary, u"", guidOf(id));
        record.name = &name[0];
        record.fileName = &fileName[0];
        record.detail.dictionary.prefix = &prefix[0];
        record.detail.dictionary.reservedText1 = nullptr;
        record.detail.dictionary.reservedText2 = nullptr;
        record.detail.dictionary.schemaVersion = generation;
        record.detail.dictionary.fragmentRegistered = id;
    }
    std::u16string name, fileName, prefix;
    _vksComponent2 record;
};

// Whether a record handed out is one registration, whole.
bool consistent(const _vksComponent2& record) {
    const uint32_t id = record.detail.dictionary.fragmentRegistered;
    const uint32_t generation = record.detail.dictionary.schemaVersion;
    return record.identifier.Data1 == id && record.type == vksDataDictionary &&
           textOf(record.name) == tagged(u'n', id, generation) &&
           textOf(record.fileName) == tagged(u'f', id, generation) &&
           textOf(record.detail.dictionary.prefix) == tagged(u'p', id, generation) &&
           record.size == VKS_COMPONENT2_SIZE;
}

struct Tally {
    std::atomic<int> inconsistent{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> failures{0};
    std::atomic<int> found{0};
};

void registerAndReplace(IvksRegistrar2* registrar, uint32_t seed, Tally& tally) {
    for (int round = 0; round < k_Rounds; ++round) {
        const uint32_t id = (seed * 7 + static_cast<uint32_t>(round) * 13) % k_Identifiers + 1;
        Registration registration(id, seed * 100000 + static_cast<uint32_t>(round));
        if (registrar->RegisterComponent(&registration.record) != S_OK) ++tally.failures;
    }
}

// Only odd identifiers come and go: the even ones, registered before the
// threads start, are always there to be found.
void unregister(IvksRegistrar2* registrar, uint32_t seed, Tally& tally) {
    for (int round = 0; round < k_Rounds; ++round) {
        const uint32_t id = 2 * ((seed + static_cast<uint32_t>(round) * 5) % (k_Identifiers / 2)) + 1;
        if (registrar->UnregisterComponent(guidOf(id)) != S_OK) ++tally.failures;
    }
}

void lookUp(IvksRegistrar2* registrar, uint32_t seed, Tally& tally) {
    for (int round = 0; round < k_Rounds; ++round) {
        const uint32_t id = (seed + static_cast<uint32_t>(round) * 11) % k_Identifiers + 1;
        _vksComponent2 record;
        const HRESULT hr = registrar->GetComponent(guidOf(id), &record);
        if (hr == E_INVALIDARG) continue;
        if (hr != S_OK) {
            ++tally.failures;
            continue;
        }
        ++tally.found;
        if (!consistent(record) || record.identifier.Data1 != id) ++tally.inconsistent;
        vksutilsFreeComponent2(&record);
    }
}

void enumerate(IvksRegistrar2* registrar, Tally& tally) {
    for (int round = 0; round < k_Rounds / 20; ++round) {
        IvksEnumComponent* enumerator = nullptr;
        if (registrar->EnumComponents(vksDataDictionary, &enumerator) != S_OK) {
            ++tally.failures;
            continue;
        }
        uint32_t last = 0;
        _vksComponent2 batch[4];
        ULONG fetched = 0;
        HRESULT hr;
        do {
            hr = enumerator->Next(4, batch, &fetched);
            for (ULONG i = 0; i < fetched; ++i) {
                if (!consistent(batch[i])) ++tally.inconsistent;
                if (batch[i].identifier.Data1 <= last) ++tally.outOfOrder;
                last = batch[i].identifier.Data1;
                vksutilsFreeComponent2(&batch[i]);
            }
        } while (hr == S_OK);
        enumerator->Release();
    }
}

void countReferences(IvksRegistrar2* registrar, Tally& tally) {
    for (int round = 0; round < k_Rounds * 4; ++round) {
        void* object = nullptr;
        if (registrar->QueryInterface(IID_IvksRegistrar, &object) != S_OK) ++tally.failures;
        registrar->AddRef();
        registrar->Release();
        static_cast<IvksRegistrar*>(object)->Release();
    }
}

TEST(RegistrarThreads, CallersOnEveryThreadGetConsistentCopiesAndTheLastReleaseDestroys) {
    std::atomic<bool> destroyed{false};
    vks_test::TestRegistrar* made = new vks_test::TestRegistrar(&destroyed);
    IvksRegistrar2* registrar = made;
    registrar->AddRef();
    for (uint32_t id = 1; id <= k_Identifiers; ++id) {
        Registration registration(id, 0);
        ASSERT_EQ(registrar->RegisterComponent(&registration.record), S_OK);
    }
    Tally tally;

    std::vector<std::thread> threads;
    std::atomic<bool> go{false};  // all at once, not one after the other
    auto start = [&](auto work) {
        registrar->AddRef();  // each worker holds a reference of its own
        threads.emplace_back([registrar, work, &go]() {
            while (!go.load()) std::this_thread::yield();
            work();
            registrar->Release();
        });
    };
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        start([=, &tally] { registerAndReplace(registrar, seed, tally); });
        start([=, &tally] { lookUp(registrar, seed, tally); });
    }
    start([=, &tally] { unregister(registrar, 3, tally); });
    start([=, &tally] { enumerate(registrar, tally); });
    start([=, &tally] { enumerate(registrar, tally); });
    start([=, &tally] { countReferences(registrar, tally); });
    // The test's own reference goes now: a worker's Release destroys the
    // registrar with whatever is still registered.
    EXPECT_GE(registrar->Release(), 1u);
    go = true;
    for (std::thread& thread : threads) thread.join();

    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(tally.failures.load(), 0);
    EXPECT_EQ(tally.inconsistent.load(), 0);
    EXPECT_EQ(tally.outOfOrder.load(), 0);
    // Half the lookups ask for an identifier that is always registered.
    EXPECT_GE(tally.found.load(), 2 * k_Rounds / 2);
}

// Callers on many threads that each release once too often, all at once:
// between them they never take the kept reference.
TEST(RegistrarThreads, ReleasesTooManyAtOnceLeaveTheKeptReference) {
    std::atomic<bool> destroyed{false};
    vks_test::TestRegistrar* made = new vks_test::TestRegistrar(&destroyed);
    IvksRegistrar2* registrar = made;
    registrar->AddRef();
    made->KeepReference();
    constexpr int k_Callers = 8;
    std::vector<std::thread> callers;
    std::atomic<bool> go{false};
    for (int i = 0; i < k_Callers; ++i) {
        registrar->AddRef();
        callers.emplace_back([registrar, &go]() {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < 3; ++round) registrar->Release();
        });
    }
    go = true;
    for (std::thread& caller : callers) caller.join();
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(registrar->AddRef(), 2u);
    EXPECT_EQ(registrar->Release(), 1u);
    delete made;
}

}  // namespace

