// Collecting a string resource from a registration document in memory.
//
// A component is named by its file: every section listed in "ZULComponents"
// whose "FileName", after its last "/", equals the component file's name
// after its last "/" (ASCII letters compared without regard to case) is a
// candidate, in the order of the list.  With a separator, the resource texts
// of all candidates are joined; without one, only the first candidate is
// asked, whether it holds the resource or not.  Sections that are listed but
// missing, and file names that cannot be read, are reported as warnings on
// the way, as each walk meets them.
//
// The exported string-resource reader reads the file afresh and walks the
// whole list once per call.  A registrar that asks about many component
// files of the document it holds builds a ComponentFileIndex once and pays,
// per lookup, only for the candidates of that file (and for the listed
// entries that have to be looked at on every walk, which only damaged
// documents hold).  Both give the same answer and the same warnings.
#ifndef VKSUTILS_REGISTRATION_STRING_RESOURCE_COLLECTOR_H
#define VKSUTILS_REGISTRATION_STRING_RESOURCE_COLLECTOR_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "ini/ini.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// The texts found so far, joined by the separator, as the caller's limit
// (a byte count that includes the terminator) allows.  Each text is cut at
// limit - 1 characters before it is added, and the whole is kept up to
// limit - 1 characters: nothing beyond them is ever handed out.
class CollectedText {
public:
    // limit is at least 1.
    explicit CollectedText(int32_t limit) : m_capacity(static_cast<size_t>(limit) - 1) {}

    // Whether nothing was collected.  A limit of 1 cuts every text to
    // nothing, so nothing is ever collected then.
    bool empty() const { return m_text.empty(); }
    const std::string& text() const { return m_text; }

    void add(const char* separator, const char* piece);

private:
    void keep(const char* piece);

    size_t m_capacity;
    std::string m_text;
};

// The name after the last "/", all of the text when it holds none.
const char* nameAfterLastSlash(const char* text);

// Walks every entry of "ZULComponents" of the document and collects the
// resource of the component file's candidates.  S_OK when at least one text
// was found, else E_FAIL.  An answer of the INI library that says memory ran
// out raises std::bad_alloc: a text with a part missing is no answer.
HRESULT collectStringResource(IniHandle* document, const char* separator, const char* componentFile,
                              const char* resourceName, CollectedText& collected);

// The entries of "ZULComponents" grouped by the name of their component's
// file, taken from the document once.  The index stays true while the
// document's sections and list entries are neither added nor removed and
// file names change only by gaining a directory (as the component reader
// completes them): every lookup reads the document it was built from, so
// the values it reads are always the current ones.
class ComponentFileIndex {
public:
    // Raises std::bad_alloc when memory runs out.
    explicit ComponentFileIndex(IniHandle* document);

    // What collectStringResource answers for the document now.
    HRESULT collect(const char* separator, const char* componentFile, const char* resourceName,
                    CollectedText& collected) const;

    // The position in "ZULComponents" of the one entry that a collect for
    // the component file would look at, or 0 when it would look at none or
    // at several.  A reader that holds that entry's section and its
    // resource already collects them without the walk.
    int32_t onlyCandidate(const char* componentFile) const;

private:
    IniHandle* m_document;
    bool m_hasComponents;
    // A position in "ZULComponents" filed under its upper-cased file name,
    // which starts at offset in m_names.
    struct Filed {
        uint32_t offset;
        int32_t position;
    };
    // Every upper-cased file name, each ending in a 0 byte.  The names and
    // the list are two blocks in all, a few bytes per component, where a
    // map of strings costs some hundred bytes per component while the
    // construction reads them.
    std::vector<char> m_names;
    // Sorted by name and, for one name, by ascending position.
    std::vector<Filed> m_filed;
    // Positions that every walk has to look at: listed components without a
    // section, and file names long enough that reading them may fail.
    std::vector<int32_t> m_everyWalk;

    // The entries filed under the component file's name, in list order.
    std::pair<const Filed*, const Filed*> candidates(const char* componentFile) const;
};

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_STRING_RESOURCE_COLLECTOR_H
