// The walk over "VKRContentsSection", which records for each merged
// component the product file that brought it.  A value too long for one line
// is written as numbered continuation entries ("name Line0001", ...); the
// reader joins them again, but a run it could not join (a piece missing, or
// pieces out of order) is still seen here as one logical entry, spanning
// several document entries.
//
// Copies are bounded: a key is taken up to 79 characters and a value, joined
// or not, up to 1023; longer text is cut, never written past a buffer.
#ifndef VKSUTILS_REGISTRATION_CONTENTS_WALK_H
#define VKSUTILS_REGISTRATION_CONTENTS_WALK_H

#include <stdint.h>

#include <functional>
#include <vector>

#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "ini/ini.h"
#include "registration/registration_layout.h"

namespace vks_registration {

// Keys of the section to be removed once a walk over it has ended.
typedef zq::vyn::Vector<zq::vyn::WideString> KeyList;

// One logical entry: the component's name, the product file's path, and the
// 1-based positions of the first and last document entries that hold it.
struct ContentsEntry {
    char name[k_ContentsKeyLimit + 1];
    char path[k_ValueLimit + 1];
    int32_t first;
    int32_t last;
};

// Hands each logical entry of the section to visit, in document order.
// visit must not change the document: callers note what they will act on
// and act once the walk has ended.
void forEachContentsEntry(IniHandle* document,
                          const std::function<void(const ContentsEntry&)>& visit);

// All the logical entries of the section, in document order.
std::vector<ContentsEntry> walkContents(IniHandle* document);

// The logical entries of the section held compactly, their texts side by
// side in one block, for a caller that changes the document only once the
// walk has ended: a section of many thousand entries then costs about its
// own text rather than a record of every limit for each entry.
class ContentsEntries {
public:
    // One walk of the section.  Raises std::bad_alloc.
    explicit ContentsEntries(IniHandle* document);

    // Hands act(name, path, first, last) each entry in document order; the
    // texts are the entry's own, which act may change.
    template <typename Act>
    void forEach(Act act) {
        for (const Entry& entry : m_entries) {
            act(&m_text[entry.name], &m_text[entry.path], entry.first, entry.last);
        }
    }

private:
    struct Entry {
        uint32_t name;
        uint32_t path;
        int32_t first;
        int32_t last;
    };
    // Appends a text and its terminator; answers where it begins.
    uint32_t keep(const char* text);

    std::vector<Entry> m_entries;
    std::vector<char> m_text;
};

// Whether a key of the section is a continuation key ("base Line0001"): at
// least 11 characters, with "Line" starting eight characters before its end.
bool isContinuationKey(const char* key, uint32_t length);

// Puts the keys of the document entries from position first to last on the
// removal list.
void collectContentsKeys(IniHandle* document, int32_t first, int32_t last, KeyList& removal);

// Removes every key of the list from the section, once the walk has ended.
void removeContentsKeys(IniHandle* document, const KeyList& removal);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_CONTENTS_WALK_H
