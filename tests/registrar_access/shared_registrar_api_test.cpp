// The shared registrar through the exported functions, from a caller written
// in C: one registrar for the whole module, made on first use over the
// system directory's product files, with its dictionaries, its experts and
// their binding classes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "registrar_client.h"
#include "registrar_scenario.h"
#include "support/allocation_fault.h"
#include "zqrt/zqrt_fs.h"

namespace {

using vks_test::systemPath;

// Checks what the exported functions hand out when the first request builds the one registrar over
// the system directory and later requests share it. The fixture gives each test a fresh directory,
// so a test writes its product files, makes the first request and then queries through the C
// client, whose records hold narrow copies. The order matters: expectations rest on no registrar
// existing when a test starts, and a file written after the first request is not taken in.
// References are part of what is checked, so each successful request is paired with a release. An
// open hook counts file reads, and injected allocation faults cover the failing paths.
const GUID k_StoreDictionary = {
    0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};
// The binary identifiers mirror the texts in the product files below and must change together with
// them: the 1 in the last byte here is the final digit of
// "{A1A1A1A1-0000-0000-0000-000000000001}".
const GUID k_Alpha = {0xA1A1A1A1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const GUID k_Ghost = {0xA1A1A1A1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
const GUID k_ObjectX = {0xE0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID k_ResourceY = {0xE0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID k_ObjectZ = {0xE0000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID k_ClassB1 = {0xB0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID k_ClassB2 = {0xB0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// No product text names this class, which makes it the one that has no expert of any type.
const GUID k_ClassB3 = {0xB0000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Dictionaries alpha (installed) and ghost (never installed), and two
// experts that share the file experts.vke.
const char k_ProductA[] =
    "[ZULComponents]\n"
    "alphadd=alphadd\n"
    "ghostdd=ghostdd\n"
    "objx=objx\n"
    "resy=resy\n"
    "[alphadd]\n"
    "Identifier={A1A1A1A1-0000-0000-0000-000000000001}\n"
    "FileName=alpha\n"
    "SchemaVersion=4\n"
    "Prefix=al\n"
    "[ghostdd]\n"
    "Identifier=A1A1A1A1-0000-0000-0000-000000000002\n"
    "FileName=ghost\n"
    "SchemaVersion=1\n"
    "[objx]\n"
    "Identifier={E0000001-0000-0000-0000-000000000000}\n"
    "FileName=experts.vke\n"
    "BINDING_CLASSES={E0000001-0000-0000-0000-000000000000}:2:"
    "{B0000001-0000-0000-0000-000000000000}:{B0000002-0000-0000-0000-000000000000}\n"
    "[resy]\n"
    "Identifier={E0000002-0000-0000-0000-000000000000}\n"
    "FileName=experts.vke\n"
    "PnP=usb:1234\n"
    "BINDING_CLASSES={E0000002-0000-0000-0000-000000000000}:1:"
    "{B0000001-0000-0000-0000-000000000000}\n";

// An object expert of another file that serves B1 as well.
const char k_ProductB[] =
    "[ZULComponents]\n"
    "objz=objz\n"
    "[objz]\n"
    "Identifier={E0000003-0000-0000-0000-000000000000}\n"
    "FileName=/opt/other/other.vke\n"
    "BINDING_CLASSES={E0000003-0000-0000-0000-000000000000}:1:"
    "{B0000001-0000-0000-0000-000000000000}\n";

// A byte comparison is enough because a GUID is 4 + 2 + 2 + 8 bytes with no padding between its
// fields.
bool same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Counts the reads of files whose host path ends with a name, through the
// platform's file calls.
std::atomic<int> s_reads{0};
// Read without a lock by every thread that opens a file while the hook is in place, so it may be
// set only before the hook goes in and the threads start.
std::string s_countedName;

// Stands in for the platform's open and passes each call on unchanged, so the code under test sees
// the same files; the counter is atomic because several tasks may open files at once.
int countingOpen(const char* path, int flags, mode_t mode) {
    const std::string p(path);
    // O_RDONLY is zero and can't be tested as a bit, hence the mask with O_ACCMODE; opens for
    // writing are not counted. The length check must come before the subtraction below it, which
    // would wrap around for a path shorter than the name.
    if ((flags & O_ACCMODE) == O_RDONLY && p.size() >= s_countedName.size() &&
        p.compare(p.size() - s_countedName.size(), s_countedName.size(), s_countedName) == 0) {
        ++s_reads;
    }
    typedef int (*Open)(const char*, int, mode_t);
    // The lookup has to yield the platform's own open and not this hook, or the call would recurse
    // without end.
    return reinterpret_cast<Open>(zqrtGetSyscall("open"))(path, flags, mode);
}

// The name and the zeroed counter are in place before the hook is installed, so no open is judged
// by old values. The caller takes the hook out again with zqrtResetSyscalls.
void countReadsOf(const std::string& name) {
    s_countedName = name;
    s_reads = 0;
    zqrtSetSyscall("open", reinterpret_cast<zqrtSyscallPtr>(&countingOpen));
}

// Turns the character buffers into strings, so that one comparison checks the names, their number
// and their order.
std::vector<std::string> namesOf(const std::vector<ClientComponent>& components) {
    std::vector<std::string> names;
    for (const ClientComponent& c : components) names.push_back(c.name);
    return names;
}

// Wraps the C client's calls so that each one checks its own result; a test then deals only with
// the values.
class SharedRegistrar : public vks_test::RegistrarScenario {
protected:
    // Each call takes one reference, which the test has to release. The checks here do not stop
    // the test, so a failed request still returns, with whatever pointer it was left with.
    IvksRegistrar* get() {
        IvksRegistrar* registrar = nullptr;
        EXPECT_EQ(vksGetRegistrar(&registrar), S_OK);
        EXPECT_NE(registrar, nullptr);
        return registrar;
    }

    // Has room for 16 components. A failed enumeration, reported as -1, is noted as a test failure
    // and becomes an empty list, so the resize never sees a negative size.
    std::vector<ClientComponent> list(IvksRegistrar* registrar, _vksComponentType type) {
        std::vector<ClientComponent> components(16);
        const int n = clientListComponents(registrar, type, components.data(), 16);
        EXPECT_GE(n, 0);
        components.resize(n < 0 ? 0 : n);
        return components;
    }

    // The count is what the registrar reported, not what was copied, so a class asked for here may
    // have at most 8 experts. When a failure is expected the result is empty and the count is not
    // used.
    std::vector<GUID> forClass(IvksRegistrar* registrar, _vksComponentType type, GUID cls,
                               HRESULT expected = S_OK) {
        GUID found[8];
        ULONG count = 99;
        EXPECT_EQ(clientComponentsForBindingClass(registrar, type, cls, found, 8, &count),
                  expected);
        return std::vector<GUID>(found, found + (SUCCEEDED(expected) ? count : 0));
    }
};

TEST_F(SharedRegistrar, AFreshSystemDirectoryGetsTheStoresOwnDictionary) {
    IvksRegistrar* registrar = get();
    ClientComponent dictionary;
    ASSERT_EQ(clientGetComponent(registrar, k_StoreDictionary, &dictionary), S_OK);
    EXPECT_STREQ(dictionary.name, "vksdd");
    EXPECT_STREQ(dictionary.fileName, "/c/zq-rt/system/vksdd.out");
    EXPECT_STREQ(dictionary.detailText, "vk");
    EXPECT_EQ(dictionary.type, vksDataDictionary);
    EXPECT_EQ(dictionary.revision, 2u);
    EXPECT_EQ(dictionary.schemaVersion, 0u);
    EXPECT_EQ(dictionary.fragmentRegistered, 0u);
    EXPECT_EQ(dictionary.lastInstalledSchemaVersion, 0u);
    // The test wrote no registration file, so its presence shows that making the registrar created
    // it.
    EXPECT_TRUE(m_root.exists(systemPath("vks.vkr")));
    clientRelease(registrar);
}

TEST_F(SharedRegistrar, EveryCallerGetsTheSameObjectWhichOutlivesItsCallers) {
    IvksRegistrar* first = get();
    IvksRegistrar* second = get();
    EXPECT_EQ(first, second);
    // The module's reference, the two callers' and this one.
    EXPECT_EQ(clientAddRef(first), 4u);
    EXPECT_EQ(clientRelease(first), 3u);
    EXPECT_EQ(clientRelease(first), 2u);
    // The count goes 4, 3, 2, 1 over the three releases. Both variables hold the same pointer, so
    // it does not matter which is released, and the 1 that remains is the module's own reference.
    // From here the pointer is usable only because the module keeps that one.
    EXPECT_EQ(clientRelease(second), 1u);
    // Still there, still answering.
    EXPECT_EQ(list(first, vksDataDictionary).size(), 1u);
    IvksRegistrar* third = get();
    EXPECT_EQ(third, first);
    clientRelease(third);
}

TEST_F(SharedRegistrar, OneReleaseTooManyLeavesTheModulesReferenceAndTheRegistrar) {
    writeProduct("a.vkr", k_ProductA);
    IvksRegistrar* careless = get();
    IvksRegistrar* other = get();
    EXPECT_EQ(clientRelease(careless), 2u);
    EXPECT_EQ(clientRelease(other), 1u);
    ULONG answered = 0;
    const std::vector<std::string> traces = tracedBy([&] { answered = clientRelease(careless); });
    EXPECT_EQ(answered, 1u);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("Release of the shared registrar refused"), std::string::npos)
        << traces[0];
    // The next caller gets the same object, whole.
    IvksRegistrar* next = get();
    EXPECT_EQ(next, careless);
    EXPECT_EQ(namesOf(list(next, vksDataDictionary)),
              (std::vector<std::string>{"vksdd", "alphadd", "ghostdd"}));
    EXPECT_EQ(clientRelease(next), 1u);
}

TEST_F(SharedRegistrar, ProductFilesBringDictionariesAndExpertsInIdentifierOrder) {
    // Both files must be written before the first request, since that is when they are read.
    writeProduct("a.vkr", k_ProductA);
    writeProduct("b.vkr", k_ProductB);
    IvksRegistrar* registrar = get();

    const std::vector<ClientComponent> dictionaries = list(registrar, vksDataDictionary);
    // The order is that of the identifiers, not of the files: vksdd starts with 790F6A90, below
    // A1A1A1A1, and alphadd and ghostdd differ only in the last byte, 1 before 2.
    EXPECT_EQ(namesOf(dictionaries), (std::vector<std::string>{"vksdd", "alphadd", "ghostdd"}));
    ASSERT_EQ(dictionaries.size(), 3u);
    // The product file says only "alpha"; the registrar answers with the system directory in front
    // and ".out" behind.
    EXPECT_STREQ(dictionaries[1].fileName, "/c/zq-rt/system/alpha.out");
    EXPECT_STREQ(dictionaries[1].detailText, "al");
    EXPECT_EQ(dictionaries[1].schemaVersion, 4u);
    EXPECT_EQ(dictionaries[1].fragmentRegistered, 23u);
    EXPECT_EQ(dictionaries[1].lastInstalledSchemaVersion, 0xFFFFFFFFu);
    EXPECT_TRUE(same(dictionaries[2].identifier, k_Ghost));

    const std::vector<ClientComponent> objects = list(registrar, vksObjectExpert);
    EXPECT_EQ(namesOf(objects), (std::vector<std::string>{"objx", "objz"}));
    ASSERT_EQ(objects.size(), 2u);
    // Expert records answer revision 3, where the store's dictionary answers 2.
    EXPECT_EQ(objects[0].revision, 3u);
    // A bare file name comes back under the system directory, while the absolute path of objz
    // comes back as it was written.
    EXPECT_STREQ(objects[0].fileName, "/c/zq-rt/system/experts.vke");
    EXPECT_STREQ(objects[1].fileName, "/opt/other/other.vke");

    // The PnP line in its section sets resy apart from objx: it puts the expert in this list and
    // comes back as the detail text.
    const std::vector<ClientComponent> resources = list(registrar, vksResourceExpert);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_STREQ(resources[0].name, "resy");
    EXPECT_STREQ(resources[0].detailText, "usb:1234");
    EXPECT_TRUE(same(resources[0].identifier, k_ResourceY));
    clientRelease(registrar);
}

TEST_F(SharedRegistrar, ExpertsAreFoundByTheirBindingClasses) {
    writeProduct("a.vkr", k_ProductA);
    writeProduct("b.vkr", k_ProductB);
    IvksRegistrar* registrar = get();

    // Two object experts of different files, in the order their sections
    // were read.
    const std::vector<GUID> b1 = forClass(registrar, vksObjectExpert, k_ClassB1);
    // The resource expert resy names the same class but is not among the two, because experts are
    // looked up by type as well as by class. The size is asserted first since the next lines index
    // the list.
    ASSERT_EQ(b1.size(), 2u);
    EXPECT_TRUE(same(b1[0], k_ObjectX));
    EXPECT_TRUE(same(b1[1], k_ObjectZ));

    const std::vector<GUID> b2 = forClass(registrar, vksObjectExpert, k_ClassB2);
    ASSERT_EQ(b2.size(), 1u);
    EXPECT_TRUE(same(b2[0], k_ObjectX));

    const std::vector<GUID> resourceB1 = forClass(registrar, vksResourceExpert, k_ClassB1);
    ASSERT_EQ(resourceB1.size(), 1u);
    EXPECT_TRUE(same(resourceB1[0], k_ResourceY));

    // Only objx names this class, and it is an object expert, so the resource type has no answer.
    // An expert type without a match and a type that is no expert at all get different failure
    // codes, as the dictionary case below shows.
    forClass(registrar, vksResourceExpert, k_ClassB2, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
    forClass(registrar, vksObjectExpert, k_ClassB3, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
    forClass(registrar, vksDataDictionary, k_ClassB1, VKS_E_UNSUPPORTED_COMPONENT_TYPE);
    clientRelease(registrar);
}

TEST_F(SharedRegistrar, TasksAskingAtOnceGetOneRegistrarBuiltOnce) {
    writeProduct("a.vkr", k_ProductA);
    // Installed a while ago: a merge reads a recent product file twice, once
    // for its digest.
    const struct timespec installed[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, m_root.hostPath(systemPath("a.vkr")).c_str(), installed, 0);
    countReadsOf("/a.vkr");
    constexpr int k_Tasks = 8;
    std::vector<IvksRegistrar*> got(k_Tasks, nullptr);
    std::vector<HRESULT> results(k_Tasks, E_FAIL);
    std::atomic<int> ready{0};
    std::vector<std::thread> tasks;
    for (int i = 0; i < k_Tasks; ++i) {
        tasks.emplace_back([&, i] {
            ++ready;
            while (ready.load() < k_Tasks) std::this_thread::yield();
            results[i] = vksGetRegistrar(&got[i]);
        });
    }
    for (std::thread& task : tasks) task.join();
    zqrtResetSyscalls();

    for (int i = 0; i < k_Tasks; ++i) {
        EXPECT_EQ(results[i], S_OK);
        EXPECT_EQ(got[i], got[0]);
    }
    // The product file was merged by one construction only.
    EXPECT_EQ(s_reads.load(), 1);
    // The module's reference and one per task.
    EXPECT_EQ(clientAddRef(got[0]), static_cast<ULONG>(k_Tasks + 2));
    clientRelease(got[0]);
    // Every task may query it at once too.
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int i = 0; i < k_Tasks; ++i) {
        readers.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                ClientComponent dictionary;
                if (clientGetComponent(got[i], k_Alpha, &dictionary) != S_OK ||
                    strcmp(dictionary.name, "alphadd") != 0) {
                    ++wrong;
                }
                GUID found[4];
                ULONG count = 0;
                if (clientComponentsForBindingClass(got[i], vksObjectExpert, k_ClassB1, found, 4,
                                                    &count) != S_OK ||
                    count != 1 || !same(found[0], k_ObjectX)) {
                    ++wrong;
                }
            }
            clientRelease(got[i]);
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SharedRegistrar, APathGivenAfterTheRegistrarExistsIsNotRead) {
    IvksRegistrar* shared = get();
    // The version 7 is a marker: had the second request read this file, the version asked for
    // below would be 7 and not 0.
    m_root.writeFile("/c/other/vks.vkr", "[ZUL]\nSchemaVersion=7\n");
    IvksRegistrar* again = nullptr;
    EXPECT_EQ(vksGetRegistrar2(u"/c/other/vks.vkr", &again), S_OK);
    EXPECT_EQ(again, shared);
    ULONG version = 99;
    EXPECT_EQ(again->GetSchemaVersion(&version), S_OK);
    EXPECT_EQ(version, 0u);
    // The file was not rewritten either, so the given path is ignored altogether.
    EXPECT_EQ(m_root.readFile("/c/other/vks.vkr"), "[ZUL]\nSchemaVersion=7\n");
    // The second request took a reference of its own although its path was ignored, so two
    // releases are due.
    clientRelease(again);
    clientRelease(shared);
}

TEST_F(SharedRegistrar, TheFirstPathGivenMakesTheRegistrar) {
    m_root.writeFile("/c/other/vks.vkr", "[ZUL]\nSchemaVersion=7\n");
    IvksRegistrar* made = nullptr;
    ASSERT_EQ(vksGetRegistrar2(u"/c/other/vks.vkr", &made), S_OK);
    ULONG version = 0;
    EXPECT_EQ(made->GetSchemaVersion(&version), S_OK);
    EXPECT_EQ(version, 7u);
    // The default file was never made: the registrar is that of the other.
    EXPECT_FALSE(m_root.exists(systemPath("vks.vkr")));
    // A request without a path now gets the object made from the other file; the default file is
    // no longer considered.
    IvksRegistrar* shared = get();
    EXPECT_EQ(shared, made);
    clientRelease(shared);
    clientRelease(made);
}

TEST_F(SharedRegistrar, ANullPathIsTheDefaultFileAndANullOutputIsRefused) {
    // A null output is refused with and without a path, and a refused request does not stand in
    // the way of the valid one that follows.
    EXPECT_EQ(vksGetRegistrar(nullptr), E_POINTER);
    EXPECT_EQ(vksGetRegistrar2(u"/c/zq-rt/system/vks.vkr", nullptr), E_POINTER);
    IvksRegistrar* registrar = nullptr;
    ASSERT_EQ(vksGetRegistrar2(nullptr, &registrar), S_OK);
    EXPECT_TRUE(m_root.exists(systemPath("vks.vkr")));
    clientRelease(registrar);
}

TEST_F(SharedRegistrar, TheOldRegistrarIsNotOffered) {
    // Any non-null address will do as a marker here; it is never dereferenced. Finding it
    // unchanged at the end shows that the function does not touch its output.
    IvksRegistrar* registrar = reinterpret_cast<IvksRegistrar*>(&s_reads);
    // Null arguments also get E_NOTIMPL and not E_POINTER.
    EXPECT_EQ(vksGetOldRegistrar(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(vksGetOldRegistrar(u"/c/zq-rt/system/vks.vkr", &registrar), E_NOTIMPL);
    EXPECT_EQ(registrar, reinterpret_cast<IvksRegistrar*>(&s_reads));
}

TEST_F(SharedRegistrar, AnExhaustedHeapMakesNoRegistrarAndALaterCallTriesAgain) {
    writeProduct("a.vkr", k_ProductA);
    // Read the trace word now, so that its first read needs nothing later.
    vksGetTraceFlags();
    IvksRegistrar* registrar = reinterpret_cast<IvksRegistrar*>(&s_reads);
    {
        // The block limits the fault to this one request, so that later code can allocate again.
        // That the fault struck shows the failure came from the missing memory.
        vks_test::AllocationFault fault(1, vks_test::AllocationFault::k_FromThat);
        EXPECT_EQ(vksGetRegistrar2(u"/c/zq-rt/system/vks.vkr", &registrar), E_OUTOFMEMORY);
        EXPECT_TRUE(fault.struck());
    }
    // The marker has been overwritten with null, so a failed request does not leave an old pointer
    // in the caller's variable.
    EXPECT_EQ(registrar, nullptr);

    HRESULT hr = S_OK;
    // The fault lives inside the traced body, which keeps the capturing and splitting of the
    // output outside it. The result is carried out through hr and checked afterwards.
    const std::vector<std::string> traces = tracedBy([&] {
        vks_test::AllocationFault fault(1, vks_test::AllocationFault::k_FromThat);
        hr = vksGetRegistrar(&registrar);
    });
    // Without a given path the shortage shows up while the default path is being made, hence
    // E_FAIL and a trace line instead of E_OUTOFMEMORY.
    EXPECT_EQ(hr, E_FAIL);
    // The empty second entry is a blank line in the output: tracedBy passes on a line without the
    // trace prefix as it is.
    EXPECT_EQ(traces,
              (std::vector<std::string>{"Could not get path to ZUL in vksGetRegistrar", ""}));

    // Nothing was kept: the next call builds the registrar whole.
    ASSERT_EQ(vksGetRegistrar(&registrar), S_OK);
    // Both the component list and the class index hold objx, so the earlier failures left nothing
    // half built.
    EXPECT_EQ(list(registrar, vksObjectExpert).size(), 1u);
    EXPECT_EQ(forClass(registrar, vksObjectExpert, k_ClassB1).size(), 1u);
    clientRelease(registrar);
}

}  // namespace
