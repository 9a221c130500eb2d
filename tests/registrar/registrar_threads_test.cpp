// Many threads on one registrar: registering, replacing, unregistering,
// looking up and enumerating at once, with references taken and given back
// on every thread and the last one dropped by a worker.  Every record a
// caller gets must be a consistent copy: all its texts and numbers from one
// registration.  Readers hold the registry together, and wait neither for
// each other nor for a task that holds the registrar's lock for other work;
// a task inside a change reads without waiting for itself.

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/thread_test_support.h"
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
// A dictionary keeps its identifier and generation in fragmentRegistered
// and schemaVersion, an object expert in value1 and value2.
struct Registration {
    Registration(uint32_t id, uint32_t generation, _vksComponentType type = vksDataDictionary)
        : name(tagged(u'n', id, generation)),
          fileName(tagged(u'f', id, generation)),
          prefix(tagged(u'p', id, generation)) {
        record = vks_test::makeRecord(type, u"", guidOf(id));
        record.name = &name[0];
        record.fileName = &fileName[0];
        if (type == vksDataDictionary) {
            record.detail.dictionary.prefix = &prefix[0];
            record.detail.dictionary.reservedText1 = nullptr;
            record.detail.dictionary.reservedText2 = nullptr;
            record.detail.dictionary.schemaVersion = generation;
            record.detail.dictionary.fragmentRegistered = id;
        } else {
            record.detail.expert.value1 = id;
            record.detail.expert.value2 = generation;
        }
    }
    std::u16string name, fileName, prefix;
    _vksComponent2 record;
};

// Whether a record handed out is one registration, whole.
bool consistent(const _vksComponent2& record) {
    const bool dictionary = record.type == vksDataDictionary;
    if (!dictionary && record.type != vksObjectExpert) return false;
    const uint32_t id = dictionary ? record.detail.dictionary.fragmentRegistered
                                   : record.detail.expert.value1;
    const uint32_t generation = dictionary ? record.detail.dictionary.schemaVersion
                                           : record.detail.expert.value2;
    return record.identifier.Data1 == id && textOf(record.name) == tagged(u'n', id, generation) &&
           textOf(record.fileName) == tagged(u'f', id, generation) &&
           (!dictionary ||
            textOf(record.detail.dictionary.prefix) == tagged(u'p', id, generation)) &&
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
        const uint32_t id = 2 * ((seed + static_cast<uint32_t>(round) * 5) % (k_Identifiers / 2)) +
                            1;
        if (registrar->UnregisterComponent(guidOf(id)) != S_OK) ++tally.failures;
    }
}

void lookUpOnce(IvksRegistrar2* registrar, uint32_t id, Tally& tally) {
    _vksComponent2 record;
    const HRESULT hr = registrar->GetComponent(guidOf(id), &record);
    if (hr == E_INVALIDARG) return;
    if (hr != S_OK) {
        ++tally.failures;
        return;
    }
    ++tally.found;
    if (!consistent(record) || record.identifier.Data1 != id) ++tally.inconsistent;
    vksutilsFreeComponent2(&record);
}

void lookUp(IvksRegistrar2* registrar, uint32_t seed, Tally& tally) {
    for (int round = 0; round < k_Rounds; ++round) {
        lookUpOnce(registrar, (seed + static_cast<uint32_t>(round) * 11) % k_Identifiers + 1,
                   tally);
    }
}

// Every record an enumeration hands out must be whole, of the type asked
// and above the one before.
void enumerate(IvksRegistrar2* registrar, Tally& tally, ULONG batchSize = 4,
               _vksComponentType type = vksDataDictionary) {
    for (int round = 0; round < k_Rounds / 20; ++round) {
        IvksEnumComponent* enumerator = nullptr;
        if (registrar->EnumComponents(type, &enumerator) != S_OK) {
            ++tally.failures;
            continue;
        }
        uint32_t last = 0;
        _vksComponent2 batch[16];
        ULONG fetched = 0;
        HRESULT hr;
        do {
            hr = enumerator->Next(batchSize, batch, &fetched);
            for (ULONG i = 0; i < fetched; ++i) {
                if (!consistent(batch[i]) || batch[i].type != type) ++tally.inconsistent;
                if (batch[i].identifier.Data1 <= last) ++tally.outOfOrder;
                last = batch[i].identifier.Data1;
                vksutilsFreeComponent2(&batch[i]);
            }
        } while (hr == S_OK);
        if (fetched > batchSize) ++tally.failures;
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

// A registrar, with the caller's reference, holding dictionaries 1 to count.
vks_test::TestRegistrar* registrarOfDictionaries(uint32_t count) {
    vks_test::TestRegistrar* registrar = new vks_test::TestRegistrar();
    registrar->AddRef();
    for (uint32_t id = 1; id <= count; ++id) {
        Registration registration(id, 0);
        EXPECT_EQ(registrar->RegisterComponent(&registration.record), S_OK);
    }
    return registrar;
}

void expectEveryAnswerRight(const Tally& tally) {
    EXPECT_EQ(tally.failures.load(), 0);
    EXPECT_EQ(tally.inconsistent.load(), 0);
    EXPECT_EQ(tally.outOfOrder.load(), 0);
}

// Writers that change the type of the identifiers they register (even
// rounds a dictionary, odd ones an object expert) and, inside a change in
// place, read through the interface as a writer's path does; readers that
// look up and enumerate both types with batches of every size.
void retype(vks_test::TestRegistrar* registrar, uint32_t seed, Tally& tally) {
    for (int round = 0; round < k_Rounds; ++round) {
        const uint32_t id = (seed * 5 + static_cast<uint32_t>(round) * 7) % k_Identifiers + 1;
        const _vksComponentType type = round % 2 == 0 ? vksDataDictionary : vksObjectExpert;
        Registration registration(id, seed * 100000 + static_cast<uint32_t>(round), type);
        if (registrar->RegisterComponent(&registration.record) != S_OK) ++tally.failures;
        registrar->WithComponent(guidOf(id),
                                 [&](CvksComponent&) { lookUpOnce(registrar, id, tally); });
    }
}

TEST(RegistrarThreads, ReadersBesideWritersThatRetypeSeeWholeRecordsOfTheTypeAskedInOrder) {
    vks_test::TestRegistrar* registrar = new vks_test::TestRegistrar();
    registrar->AddRef();
    for (uint32_t id = 1; id <= k_Identifiers; ++id) {
        Registration registration(id, 0, id % 2 == 0 ? vksDataDictionary : vksObjectExpert);
        ASSERT_EQ(registrar->RegisterComponent(&registration.record), S_OK);
    }
    Tally tally;
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    auto start = [&](auto work) {
        threads.emplace_back([work, &go]() {
            while (!go.load()) std::this_thread::yield();
            work();
        });
    };
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        start([=, &tally] { retype(registrar, seed, tally); });
    }
    start([=, &tally] { unregister(registrar, 5, tally); });
    start([=, &tally] { lookUp(registrar, 1, tally); });
    start([=, &tally] { lookUp(registrar, 2, tally); });
    const ULONG batchSizes[] = {1, 3, 16};
    for (ULONG batchSize : batchSizes) {
        start([=, &tally] { enumerate(registrar, tally, batchSize, vksDataDictionary); });
        start([=, &tally] { enumerate(registrar, tally, batchSize, vksObjectExpert); });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(registrar->Release(), 0u);

    expectEveryAnswerRight(tally);
    EXPECT_GT(tally.found.load(), 0);
}

// Holds the registry for reading on one thread while another looks up and
// enumerates: both must be inside at once.
TEST(RegistrarThreads, ReadersDoNotWaitForEachOther) {
    vks_test::TestRegistrar* registrar = registrarOfDictionaries(1);

    std::atomic<bool> inside{false};
    std::atomic<bool> otherDone{false};
    bool sawOther = false;
    std::thread holder([&] {
        registrar->LookUpComponent(guidOf(1), [&](const CvksComponent&) {
            inside = true;
            sawOther = vks_test::waitUntil([&] { return otherDone.load(); });
        });
    });
    Tally tally;
    std::thread other([&] {
        if (!vks_test::waitUntil([&] { return inside.load(); })) return;
        lookUp(registrar, 0, tally);
        enumerate(registrar, tally);
        otherDone = true;
    });
    holder.join();
    other.join();
    EXPECT_TRUE(sawOther) << "a reader waited for another";
    expectEveryAnswerRight(tally);
    EXPECT_EQ(registrar->Release(), 0u);
}

// A task that holds the registrar's lock for work of its own (a derived
// registrar writing its file) keeps no reader out.
TEST(RegistrarThreads, ReadersDoNotWaitForTheRegistrarLockHeldForOtherWork) {
    vks_test::TestRegistrar* registrar = registrarOfDictionaries(1);

    std::atomic<bool> readerDone{false};
    Tally tally;
    std::thread reader;
    {
        zq::vyn::osdep::MutexHolder hold(registrar->RegistrarLock());
        reader = std::thread([&] {
            lookUp(registrar, 0, tally);
            enumerate(registrar, tally);
            readerDone = true;
        });
        EXPECT_TRUE(vks_test::waitUntil([&] { return readerDone.load(); }))
            << "a reader waited for the registrar's lock";
    }
    reader.join();
    expectEveryAnswerRight(tally);
    EXPECT_GT(tally.found.load(), 0);
    EXPECT_EQ(registrar->Release(), 0u);
}

// Inside a change, nested or not, the changing task reads the registry
// through every reading call without waiting for itself.
TEST(RegistrarThreads, ATaskInsideAChangeReadsWithoutWaitingForItself) {
    vks_test::TestRegistrar* registrar = registrarOfDictionaries(3);
    Tally tally;
    int visited = 0;
    std::thread writer([&] {
        registrar->ForEachComponent([&](CvksComponent& outer) {
            registrar->WithComponent(outer.identifier, [&](CvksComponent&) {
                lookUpOnce(registrar, outer.identifier.Data1, tally);
                enumerate(registrar, tally, 2);
                ++visited;
            });
        });
        // The changes are over: another task can change the registry again.
        std::thread other([&] { registrar->RemoveComponent(guidOf(3)); });
        other.join();
    });
    writer.join();
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(tally.found.load(), 3);
    expectEveryAnswerRight(tally);
    _vksComponent2 record;
    EXPECT_EQ(registrar->GetComponent(guidOf(3), &record), E_INVALIDARG);
    EXPECT_EQ(registrar->Release(), 0u);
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
