// The store of binding classes answers what a table parsed from each file's
// text and a multimap of (class, expert) per kind of expert would answer:
// the groups of a file, the latest group of an identifier, and the experts
// of a class in the order recorded, duplicates included.

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/guid_order.h"
#include "registrar/binding_class_store.h"
#include "registrar/binding_classes.h"
#include "vksutils/vksutils.h"

namespace {

// The store is run side by side with a plain reference, a table parsed from each file's text and a
// multimap for each kind of expert, and the two have to agree. Files are added first and their
// groups compared; then experts are recorded, the store is sealed, and the experts of each class
// are copied out and compared. Small numbers stand for identifiers and classes, and two helpers
// turn the same number into a GUID and into its text.
GUID guidNumbered(uint32_t n) {
    return GUID{n, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
}

std::string textOf(uint32_t n) {
    // The braced text has 38 characters, so 40 bytes hold it with its terminator. textOf(10)
    // begins "{0000000A-", the text of guidNumbered(10).
    char text[40];
    snprintf(text, sizeof text, "{%08X-1111-2222-3344-5566778899AA}", static_cast<unsigned>(n));
    return text;
}

struct File {
    std::u16string name;
    std::string text;
};

// Files whose names differ only in case or length are different files.
const std::vector<File> k_Files = {
    {u"/c/zq-rt/system/a.vke", textOf(1) + ":2:" + textOf(10) + ":" + textOf(11)},
    {u"/c/zq-rt/system/A.vke", textOf(2) + ":1:" + textOf(10)},
    {u"/c/zq-rt/system/a.vk", textOf(3) + ":0"},
    // Two groups of one identifier: the later one counts.
    {u"/c/zq-rt/system/b.vke", textOf(4) + ":1:" + textOf(12) + ":" + textOf(5) +
                                   ":1:" + textOf(10) + ":" + textOf(4) + ":2:" + textOf(13) + ":" +
                                   textOf(10)},
    // No group at all.
    {u"/c/zq-rt/system/c.vke", "not a group"},
};

// (file, identifier, type) in the order a reader records them.
struct Recorded {
    // An index into k_Files; the test turns it into the store's own place for the file through the
    // places vector.
    size_t file;
    uint32_t identifier;
    _vksComponentType type;
};

// Traced for object experts of class 10, the list gives 1, 4, 5 and 1 again, since the record of
// file 0 and identifier 1 occurs twice. Identifier 3 has a group without classes, while 6 and 9
// have no group in their files, so these add nothing. Identifier 5 as a dictionary is no expert,
// and 4 is recorded under both kinds, which must not mix.
const std::vector<Recorded> k_Recorded = {
    {0, 1, vksObjectExpert},   {1, 2, vksResourceExpert}, {3, 4, vksObjectExpert},
    {3, 5, vksObjectExpert},   {0, 1, vksObjectExpert},   {2, 3, vksObjectExpert},
    {4, 6, vksObjectExpert},   {0, 9, vksObjectExpert},   {3, 5, vksDataDictionary},
    {3, 4, vksResourceExpert},
};

TEST(BindingClassStore, AnswersAsATableOfEachFileAndAMultimapOfEachKind) {
    BindingClassStore store;
    std::vector<int32_t> places;
    std::vector<BindingClassTable> tables(k_Files.size());
    for (size_t f = 0; f < k_Files.size(); ++f) {
        const File& file = k_Files[f];
        const uint32_t length = static_cast<uint32_t>(file.name.size());
        // Asked before the file is added: "A.vke" must not be found although "a.vke" is already
        // there.
        EXPECT_EQ(store.findFile(file.name.c_str(), length), BindingClassStore::k_NoFile);
        places.push_back(store.addFile(file.name.c_str(), length, file.text.c_str(),
                                       static_cast<uint32_t>(file.text.size())));
        parseBindingClasses(file.text.c_str(), tables[f]);
    }
    // A second pass, once all files are in, so that places handed out early are shown to hold
    // after later additions.
    for (size_t f = 0; f < k_Files.size(); ++f) {
        const File& file = k_Files[f];
        EXPECT_EQ(store.findFile(file.name.c_str(), static_cast<uint32_t>(file.name.size())),
                  places[f]);
        // The range takes in numbers that are only classes, such as 10, and some that a file does
        // not mention, so groupOf has to say no as well as yes.
        for (uint32_t n = 0; n <= 13; ++n) {
            const GUID* classes = nullptr;
            uint32_t count = 0;
            const bool found = store.groupOf(places[f], guidNumbered(n), classes, count);
            const auto expected = tables[f].find(guidNumbered(n));
            ASSERT_EQ(found, expected != tables[f].end()) << "file " << f << ", identifier " << n;
            if (!found) continue;
            // A group may be found and still be empty: identifier 3 in file 2 has the count 0,
            // which differs from not being found.
            ASSERT_EQ(count, expected->second.size());
            for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(classes[i], expected->second.begin()[i]);
        }
    }
    EXPECT_EQ(store.findFile(u"/c/zq-rt/system/d.vke", 20), BindingClassStore::k_NoFile);

    // A multimap keeps equal keys in the order of insertion, so the experts of a class stay in the
    // order recorded, duplicates included.
    std::map<_vksComponentType, std::multimap<GUID, GUID>> reference;
    for (const Recorded& r : k_Recorded) {
        // The store is given every record, also those the reference skips below, so it has to
        // leave them out by itself.
        store.recordServed(places[r.file], guidNumbered(r.identifier), r.type);
        if (r.type != vksObjectExpert && r.type != vksResourceExpert) continue;
        const auto group = tables[r.file].find(guidNumbered(r.identifier));
        if (group == tables[r.file].end()) continue;
        for (const GUID& bindingClass : group->second) {
            reference[r.type].insert({bindingClass, guidNumbered(r.identifier)});
        }
    }
    // Comes after the last record and before the first copyServing.
    store.seal();
    for (const _vksComponentType type : {vksObjectExpert, vksResourceExpert}) {
        // 9 and 14 are classes of no expert. 12 occurs only in the earlier group of identifier 4,
        // which the later group replaced, so it has none either.
        for (uint32_t n = 9; n <= 14; ++n) {
            ULONG count = 7;
            GUID* identifiers = reinterpret_cast<GUID*>(&count);
            const HRESULT result = store.copyServing(type, guidNumbered(n), &count, &identifiers);
            const auto range = reference[type].equal_range(guidNumbered(n));
            std::vector<GUID> expected;
            for (auto it = range.first; it != range.second; ++it) expected.push_back(it->second);
            if (expected.empty()) {
                EXPECT_EQ(result, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
                EXPECT_EQ(count, 0u);
                EXPECT_EQ(identifiers, nullptr);
                continue;
            }
            // Fatal checks, because the loop below reads as many entries as count says.
            ASSERT_EQ(result, S_OK);
            ASSERT_EQ(count, expected.size());
            for (ULONG i = 0; i < count; ++i)
                EXPECT_EQ(identifiers[i], expected[i]) << "class " << n;
            vksFree(identifiers);
        }
    }
    ULONG count = 7;
    GUID* identifiers = nullptr;
    // Class 10 has experts and a dictionary was recorded too, yet the type is refused and count is
    // still cleared.
    EXPECT_EQ(store.copyServing(vksDataDictionary, guidNumbered(10), &count, &identifiers),
              VKS_E_UNSUPPORTED_COMPONENT_TYPE);
    EXPECT_EQ(count, 0u);
}

}  // namespace
