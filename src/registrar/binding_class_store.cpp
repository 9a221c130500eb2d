/*
 * Names, files, groups and classes lie in shared flat vectors that refer to each other by
 * position, so a vector that grows breaks no reference. addFile appends a file's data and enters
 * it in the name index, and recordServed then notes group positions per kind of expert. seal turns
 * those positions into (class, expert) pairs sorted by class, which copyServing searches by
 * halves. Before seal there are no pairs to find, and what is recorded after it is not served.
 */
#include "registrar/binding_class_store.h"

#include <algorithm>
#include <new>

#include "foundation/guid_order.h"
#include "foundation/string_base.h"
#include "registrar/binding_classes.h"
#include "vksutils/vksutils.h"

namespace {

// The copy is sized to its elements, and the swap leaves the larger block to the temporary, which
// frees it at the end of the statement. Both blocks exist during the copy, and pointers into the
// old one become invalid.
template <typename T>
void giveBackSpareRoom(std::vector<T>& items) {
    if (items.capacity() > items.size()) std::vector<T>(items.begin(), items.end()).swap(items);
}

uint32_t hashOfName(const WCHAR* name, uint32_t length) {
    // The length counts code units while the hash takes bytes: a name of 5 units hashes 10 bytes.
    return zq::vyn::hashBytes(name, length * sizeof(WCHAR));
}

}  // namespace

int32_t BindingClassStore::findFile(const WCHAR* name, uint32_t length) const {
    if (m_filesByName.empty()) return k_NoFile;
    const uint32_t hash = hashOfName(name, length);
    const uint32_t slot = m_filesByName.slotOf(hash, [&](uint32_t file) {
        // Two names can share a hash, so the units decide; the hash comes first to spare most of
        // those comparisons.
        const File& held = m_files[file];
        return held.nameHash == hash &&
               zq::vyn::string_detail::compareUnits(m_names.data() + held.nameOffset,
                                                    held.nameLength, name, length) == 0;
    });
    const int32_t file = m_filesByName[slot];
    return file == zq::vyn::PlaceIndex::k_Free ? k_NoFile : file;
}

// Does not look for an existing file of that name, so the caller asks findFile first.
int32_t BindingClassStore::addFile(const WCHAR* name, uint32_t length, const char* text,
                                   uint32_t textLength) {
    // The groups in the text's order, each with its classes.
    class StoreSink : public BindingClassGroupSink {
    public:
        StoreSink(std::vector<Group>& groups, std::vector<GUID>& classes)
            : m_groups(groups), m_classes(classes) {}
        void beginGroup(const GUID& identifier) override {
            // The group starts where the next class will land, so the classes that follow lie
            // together. addClass counts into the last group and therefore needs a beginGroup
            // before it.
            m_groups.push_back(Group{identifier, static_cast<uint32_t>(m_classes.size()), 0});
        }
        void addClass(const GUID& bindingClass) override {
            m_classes.push_back(bindingClass);
            ++m_groups.back().classCount;
        }
        void endGroup() override {}

    private:
        std::vector<Group>& m_groups;
        std::vector<GUID>& m_classes;
    };

    // The positions are taken before anything is appended. With 40 name units and 7 groups held,
    // the file gets nameOffset 40 and firstGroup 7; a text of 3 groups then makes groupCount 10 -
    // 7 = 3.
    File file{static_cast<uint32_t>(m_names.size()), length, hashOfName(name, length),
              static_cast<uint32_t>(m_groups.size()), 0};
    m_names.insert(m_names.end(), name, name + length);
    StoreSink sink(m_groups, m_classes);
    readBindingClassGroups(text, textLength, sink);
    file.groupCount = static_cast<uint32_t>(m_groups.size()) - file.firstGroup;
    // Must run while this file's groups are still the last in m_groups, because it cuts off
    // everything behind those it keeps.
    keepLatestGroups(file);
    m_files.push_back(file);

    const uint32_t place = static_cast<uint32_t>(m_files.size()) - 1;
    m_filesByName.reserveOneMore(place, [this](uint32_t each) { return m_files[each].nameHash; });
    m_filesByName.add(file.nameHash, place);
    return static_cast<int32_t>(place);
}

// Orders the file's groups by identifier and keeps, of several groups of one
// identifier, the one the text gave last.  The classes of a group left out
// stay in the block, unreferenced.
void BindingClassStore::keepLatestGroups(File& file) {
    if (file.groupCount < 2) return;
    Group* const first = m_groups.data() + file.firstGroup;
    Group* const end = first + file.groupCount;
    // The sort must be stable: groups of one identifier stay in text order, so the last of each
    // run is the latest.
    std::stable_sort(first, end,
                     [](const Group& a, const Group& b) { return a.identifier < b.identifier; });
    Group* kept = first;
    for (Group* group = first; group != end; ++group) {
        // A group followed by one of the same identifier is dropped. Groups A1, B, A2 sort to A1,
        // A2, B, and A2, B remain. kept never passes group, so no unread group is overwritten.
        if (group + 1 != end && group[1].identifier == group->identifier) continue;
        *kept++ = *group;
    }
    file.groupCount = static_cast<uint32_t>(kept - first);
    m_groups.resize(file.firstGroup + file.groupCount);
}

const BindingClassStore::Group* BindingClassStore::findGroup(int32_t file,
                                                             const GUID& identifier) const {
    // k_NoFile is negative and ends here, so a result of findFile can be passed on unchecked.
    if (file < 0 || static_cast<size_t>(file) >= m_files.size()) return nullptr;
    const File& held = m_files[static_cast<size_t>(file)];
    const Group* const first = m_groups.data() + held.firstGroup;
    const Group* const end = first + held.groupCount;
    // Relies on the order keepLatestGroups left. The search gives the first group not less than
    // the identifier, which may be a different one, hence the final comparison.
    const Group* group = std::lower_bound(
        first, end, identifier, [](const Group& a, const GUID& b) { return a.identifier < b; });
    return group != end && group->identifier == identifier ? group : nullptr;
}

// The outputs stay untouched on false. The classes pointer leads into m_classes, so a later
// addFile or seal can invalidate it.
bool BindingClassStore::groupOf(int32_t file, const GUID& identifier, const GUID*& classes,
                                uint32_t& count) const {
    const Group* group = findGroup(file, identifier);
    if (group == nullptr) return false;
    classes = m_classes.data() + group->firstClass;
    count = group->classCount;
    return true;
}

BindingClassStore::Kind* BindingClassStore::kindOf(_vksComponentType type) {
    if (type == vksResourceExpert) return &m_resourceExperts;
    if (type == vksObjectExpert) return &m_objectExperts;
    return nullptr;
}

const BindingClassStore::Kind* BindingClassStore::kindOf(_vksComponentType type) const {
    return const_cast<BindingClassStore*>(this)->kindOf(type);
}

void BindingClassStore::recordServed(int32_t file, const GUID& identifier, _vksComponentType type) {
    Kind* kind = kindOf(type);
    const Group* group = findGroup(file, identifier);
    if (kind == nullptr || group == nullptr || group->classCount == 0) return;
    // A position is kept instead of a pointer because a later addFile may move m_groups. Positions
    // stay valid, since addFile trims only its own new groups.
    kind->recorded.push_back(static_cast<uint32_t>(group - m_groups.data()));
}

// The pairs are made only here, in a block of their exact size: an expert
// costs four bytes while the registry fills, when the heap holds the most.
void BindingClassStore::seal(Kind& kind) {
    size_t pairs = 0;
    for (const uint32_t group : kind.recorded) pairs += m_groups[group].classCount;
    std::vector<Served> served;
    served.reserve(pairs);
    for (const uint32_t place : kind.recorded) {
        const Group& group = m_groups[place];
        const GUID* classes = m_classes.data() + group.firstClass;
        for (uint32_t i = 0; i < group.classCount; ++i)
            served.push_back(Served{classes[i], group.identifier});
    }
    // Swapping with an empty vector frees the block, where clear would keep its capacity; this
    // happens before the sort, which may take a buffer of its own.
    std::vector<uint32_t>().swap(kind.recorded);
    std::stable_sort(served.begin(), served.end(), [](const Served& a, const Served& b) {
        return a.bindingClass < b.bindingClass;
    });
    // The pairs replace the old ones, so a second call, with nothing recorded, would leave the
    // list empty.
    kind.served.swap(served);
}

void BindingClassStore::seal() {
    seal(m_resourceExperts);
    seal(m_objectExperts);
    giveBackSpareRoom(m_names);
    giveBackSpareRoom(m_files);
    giveBackSpareRoom(m_groups);
    giveBackSpareRoom(m_classes);
}

HRESULT BindingClassStore::copyServing(_vksComponentType type, const GUID& bindingClass,
                                       ULONG* count, GUID** identifiers) const {
    *count = 0;
    *identifiers = nullptr;
    const Kind* kind = kindOf(type);
    if (kind == nullptr) return VKS_E_UNSUPPORTED_COMPONENT_TYPE;
    // The comparison looks at the class alone, so the empty identifier in the sought pair has no
    // effect.
    const auto range = std::equal_range(
        kind->served.begin(), kind->served.end(), Served{bindingClass, GUID{}},
        [](const Served& a, const Served& b) { return a.bindingClass < b.bindingClass; });
    const size_t found = static_cast<size_t>(range.second - range.first);
    if (found == 0) return VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS;
    // vksAlloc takes a 32-bit byte count; with 16-byte GUIDs at most 268435455 of them fit.
    if (found > 0xFFFFFFFFu / sizeof(GUID)) return E_OUTOFMEMORY;
    GUID* array = static_cast<GUID*>(vksAlloc(static_cast<uint32_t>(found * sizeof(GUID))));
    if (array == nullptr) return E_OUTOFMEMORY;
    size_t i = 0;
    for (auto it = range.first; it != range.second; ++it) array[i++] = it->identifier;
    *identifiers = array;
    *count = static_cast<ULONG>(found);
    return S_OK;
}
