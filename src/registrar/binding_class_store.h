// What a registrar knows of binding classes, in a few flat blocks.
//
// The reader fills the store while the registrar is constructed: for the
// first expert of each component file it adds that file's groups (parsed
// from the file's binding-classes text, binding_classes.h), and for every
// expert it records the classes of its group as served by it.  seal() then
// orders what was recorded; afterwards the store is only read (the
// registrar's GetComponentsForBindingClass, and expert registration, which
// writes a group back to the document), so it needs no lock of its own.
//
// Observable contract, the same as that of a map of files to tables of
// groups and of one multimap per kind of expert: a file is found by its name
// compared unit by unit, without folding case; within one file's text a
// later group of an identifier replaces an earlier one; the experts that
// serve a class are answered in the order their classes were recorded,
// duplicates included.  Only the memory differs: a file costs its name and
// some 20 bytes, a group 24 bytes and its classes, an (expert, class) pair
// 32 bytes, where map and multimap nodes cost several times as much on a
// board that holds every expert of the installation.
#ifndef VKSUTILS_REGISTRAR_BINDING_CLASS_STORE_H
#define VKSUTILS_REGISTRAR_BINDING_CLASS_STORE_H

#include <stdint.h>

#include <vector>

#include "foundation/place_index.h"
#include "vksutils/vksenums.h"
#include "vksutils/vkstypes.h"

class BindingClassStore {
public:
    // A file's place in the store, or k_NoFile.
    static constexpr int32_t k_NoFile = -1;

    // The file of that name (length units, no terminator needed), or k_NoFile.
    int32_t findFile(const WCHAR* name, uint32_t length) const;
    // Adds a file not yet in the store with the groups of its terminated
    // binding-classes text of length bytes; its place.  Raises
    // std::bad_alloc when memory runs out.
    int32_t addFile(const WCHAR* name, uint32_t length, const char* text, uint32_t textLength);

    // The classes of the identifier's group in the file: true with the first
    // and their count, or false when the file has no group of it.
    bool groupOf(int32_t file, const GUID& identifier, const GUID*& classes, uint32_t& count) const;

    // Records that the expert of the given type serves each of its group's
    // classes in the file; an identifier without a group records nothing,
    // and neither does a type that is not an expert's.
    void recordServed(int32_t file, const GUID& identifier, _vksComponentType type);

    // Orders what was recorded and gives back spare room.  Called once,
    // when the reader has read every component.
    void seal();

    // The identifiers of the experts of the type that serve the class, in
    // the order they were recorded, as a new array of the module heap that
    // the caller releases with vksFree.  The outputs hold 0 and null until
    // the array is made.  S_OK, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS when
    // none serves it, VKS_E_UNSUPPORTED_COMPONENT_TYPE for a type that is not
    // an expert's, E_OUTOFMEMORY when the array cannot be allocated.
    HRESULT copyServing(_vksComponentType type, const GUID& bindingClass, ULONG* count,
                        GUID** identifiers) const;

private:
    struct File {
        uint32_t nameOffset;
        uint32_t nameLength;
        uint32_t nameHash;  // kept, so that the index is rebuilt without the names
        uint32_t firstGroup;
        uint32_t groupCount;
    };
    // A file's groups lie together, ordered by identifier, one per identifier.
    struct Group {
        GUID identifier;
        uint32_t firstClass;
        uint32_t classCount;
    };
    struct Served {
        GUID bindingClass;
        GUID identifier;
    };

    struct Kind {
        // The group of each expert recorded, in the order recorded, until
        // seal() turns them into the pairs.
        std::vector<uint32_t> recorded;
        // (class, expert) ordered by class, and among the pairs of one
        // class in the order recorded.
        std::vector<Served> served;
    };

    Kind* kindOf(_vksComponentType type);
    const Kind* kindOf(_vksComponentType type) const;
    const Group* findGroup(int32_t file, const GUID& identifier) const;
    void seal(Kind& kind);
    void keepLatestGroups(File& file);

    // Every file name, one after the other, without terminators.
    std::vector<WCHAR> m_names;
    std::vector<File> m_files;
    std::vector<Group> m_groups;
    std::vector<GUID> m_classes;
    // The files by the hash of their names.
    zq::vyn::PlaceIndex m_filesByName;
    Kind m_resourceExperts;
    Kind m_objectExperts;
};

#endif  // VKSUTILS_REGISTRAR_BINDING_CLASS_STORE_H
