/*
 * Gathers the text of one named resource from the components whose file name matches a given file,
 * joined by a separator and cut to a capacity. Walk::visit decides about one position of the
 * component list, and both ways of walking go through it: collectStringResource passes it the
 * positions in turn, while ComponentFileIndex::collect passes those filed under the wanted name
 * merged with those that could not be filed. The index is built once and keeps positions, so it
 * must be built anew after the component list or a file name changes.
 */
#include "registration/string_resource_collector.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "foundation/c_locale_upper.h"
#include "foundation/string_base.h"
#include "foundation/trace_sink.h"
#include "ini/ini_section_handle.h"
#include "registration/document_sets.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace {

// A component's "FileName" is read into a buffer of this many bytes; a longer
// name is cut, and only what fits takes part in the comparison.
constexpr uint32_t k_FileNameCapacity = 260;

// The component reader completes a bare file name with the system directory,
// which is far shorter than this.  A name that could grow past the buffer
// that way is looked at on every walk rather than filed under its name.
constexpr size_t k_CompletionRoom = 64;

// The line comes from the caller, so the trace names the place of the warning rather than this
// helper. The attribute has the compiler check the arguments against the format.
__attribute__((format(printf, 2, 3))) void traceWarning(int32_t line, const char* format, ...) {
    char message[k_TraceLineCapacity];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    traceToSink(TRACE_WARNING, VKS_SOURCE_FILE, line, message);
}

// The index and its lookups both fold names here, which lets plain strcmp order and find them
// without regard to case.
std::string upperAsciiCopy(const char* text) {
    std::string copy(text);
    for (char& c : copy) c = zq::vyn::cLocaleUpper(c);
    return copy;
}

// What one walk does with one entry of "ZULComponents".
class Walk {
public:
    // Keeps pointers into the caller's strings, m_wantedName included, so these must outlive the
    // walk.
    Walk(IniHandle* document, const char* separator, const char* componentFile,
         const char* resourceName, CollectedText& collected)
        : m_document(document),
          m_separator(separator),
          m_wantedName(nameAfterLastSlash(componentFile)),
          m_resourceName(resourceName),
          m_collected(collected) {}

    // Looks at the entry at position; answers false once the walk is over.
    bool visit(int32_t position) {
        const char* section = nullptr;
        if (IniGetEntryName(m_document, k_ComponentsSection, position, &section) != 1) return true;
        const IniSectionHandle found = IniFindSectionHandle(m_document, section);
        if (found.section == nullptr) {
            traceWarning(__LINE__,
                         "Warning: %s section has component %s but no section for this "
                         "component in vks.vkr file",
                         k_ComponentsSection, section);
            return true;
        }
        if (!IniSectionEntryExists(found, k_FileNameKey)) return true;
        char fileName[k_FileNameCapacity];
        const int32_t read = unlessOutOfMemory(
            IniSectionGetStringBuffer(found, k_FileNameKey, fileName, sizeof fileName));
        if (read != 1) {
            traceWarning(__LINE__, "Warning: Could not read file name from section %s, result = %d",
                         section, static_cast<int>(read));
            return true;
        }
        // Folders play no part: "/a/x.out" matches "/b/X.OUT".
        if (zq::vyn::compareTextNoCase(nameAfterLastSlash(fileName), m_wantedName) != 0)
            return true;

        if (IniSectionEntryExists(found, m_resourceName)) {
            const char* text = nullptr;
            if (unlessOutOfMemory(IniSectionGetString(found, m_resourceName, &text)) == 1) {
                // Success means the resource was found, even if the capacity leaves no room for
                // its text.
                m_collected.add(m_separator, text);
                m_result = S_OK;
            } else {
                traceWarning(__LINE__,
                             "Warning: Could not get string resource %s from section %s, "
                             "result = %d",
                             m_resourceName, section, 0);
            }
        }
        // Without a separator the first component of the file ends the walk, even one that lacks
        // the resource, and the result is then still E_FAIL. With a separator the walk goes on to
        // further matches.
        return m_separator != nullptr;
    }

    HRESULT result() const { return m_result; }

private:
    IniHandle* m_document;
    const char* m_separator;
    const char* m_wantedName;
    const char* m_resourceName;
    CollectedText& m_collected;
    // One text found is enough for S_OK; a later entry that fails does not take it back.
    HRESULT m_result = E_FAIL;
};

void traceNoComponents() {
    traceWarning(__LINE__, "Warning: There should always be %s", k_ComponentsSection);
}

}  // namespace

void CollectedText::add(const char* separator, const char* piece) {
    // A text cut to nothing adds nothing, not even a separator before the
    // next one.
    if (m_capacity == 0) return;
    // The separator depends on text already kept, so empty pieces at the start bring none.
    if (!m_text.empty() && separator != nullptr) keep(separator);
    keep(piece);
}

void CollectedText::keep(const char* piece) {
    // The subtraction needs m_text to be no longer than m_capacity, which holds because each
    // append takes at most the room left. With capacity 5 and "abc" kept, adding "de" after ", "
    // gives "abc, " and the piece finds no room.
    const size_t room = m_capacity - m_text.size();
    m_text.append(piece, strnlen(piece, room));
}

// The answer points into text: the whole of it without a "/", an empty string when it ends in one.
// A backslash does not separate.
const char* nameAfterLastSlash(const char* text) {
    const char* slash = strrchr(text, '/');
    return slash ? slash + 1 : text;
}

HRESULT collectStringResource(IniHandle* document, const char* separator, const char* componentFile,
                              const char* resourceName, CollectedText& collected) {
    if (!IniSectionExists(document, k_ComponentsSection)) {
        traceNoComponents();
        return E_FAIL;
    }
    Walk walk(document, separator, componentFile, resourceName, collected);
    const int32_t count = IniGetNumEntries(document, k_ComponentsSection);
    for (int32_t position = 1; position <= count; ++position) {
        if (!walk.visit(position)) break;
    }
    return walk.result();
}

ComponentFileIndex::ComponentFileIndex(IniHandle* document)
    : m_document(document), m_hasComponents(IniSectionExists(document, k_ComponentsSection)) {
    if (!m_hasComponents) return;
    const IniSectionHandle components = IniFindSectionHandle(document, k_ComponentsSection);
    const int32_t count = IniSectionGetNumEntries(components);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniSectionGetEntryName(components, position, &section) != 1) continue;
        const IniSectionHandle found = IniFindSectionHandle(document, section);
        if (found.section == nullptr) {
            // Kept for every walk so that visit traces its warning about the absent section each
            // time, as a walk of the whole list does.
            m_everyWalk.push_back(position);
            continue;
        }
        // Without a file name the entry is passed over by every walk.
        if (!IniSectionEntryExists(found, k_FileNameKey)) continue;
        char fileName[k_FileNameCapacity];
        const int32_t read = unlessOutOfMemory(
            IniSectionGetStringBuffer(found, k_FileNameKey, fileName, sizeof fileName));
        // With 260 bytes and 64 of room, a name of 195 characters is still filed and one of 196
        // goes to every walk.
        if (read != 1 || strlen(fileName) + k_CompletionRoom >= sizeof fileName) {
            m_everyWalk.push_back(position);
            continue;
        }
        const std::string name = upperAsciiCopy(nameAfterLastSlash(fileName));
        // An offset rather than a pointer, since m_names may move as it grows. It is taken before
        // the name is added: "A.OUT" at 0 puts the next name at 6.
        m_filed.push_back({static_cast<uint32_t>(m_names.size()), position});
        // The terminator is copied too, because strcmp reads the names in place.
        m_names.insert(m_names.end(), name.c_str(), name.c_str() + name.size() + 1);
    }
    // Stable, so that the positions of one name stay ascending.
    const char* names = m_names.data();
    std::stable_sort(m_filed.begin(), m_filed.end(), [names](const Filed& a, const Filed& b) {
        return strcmp(names + a.offset, names + b.offset) < 0;
    });
    // May move the names, so it has to follow the sort, which reads them through a plain pointer.
    m_names.shrink_to_fit();
    m_filed.shrink_to_fit();
}

std::pair<const ComponentFileIndex::Filed*, const ComponentFileIndex::Filed*>
ComponentFileIndex::candidates(const char* componentFile) const {
    // Answers the run of entries with this name as a half-open range, empty when there is none.
    // With A.OUT at position 3 and B.OUT at 1 and 4, "/x/b.out" gives 1 and 4. The searches rely
    // on the constructor's strcmp order.
    const std::string wanted = upperAsciiCopy(nameAfterLastSlash(componentFile));
    const char* names = m_names.data();
    const char* name = wanted.c_str();
    const Filed* const begin = m_filed.data();
    const Filed* const end = begin + m_filed.size();
    const Filed* const first = std::lower_bound(
        begin, end, name,
        [names](const Filed& f, const char* n) { return strcmp(names + f.offset, n) < 0; });
    const Filed* const last = std::upper_bound(
        first, end, name,
        [names](const char* n, const Filed& f) { return strcmp(n, names + f.offset) < 0; });
    return {first, last};
}

int32_t ComponentFileIndex::onlyCandidate(const char* componentFile) const {
    // 0 can mean "no single candidate" because positions start at 1. An entry kept for every walk
    // might also match, so its presence rules out a sure answer.
    if (!m_hasComponents || !m_everyWalk.empty()) return 0;
    const std::pair<const Filed*, const Filed*> filed = candidates(componentFile);
    return filed.second - filed.first == 1 ? filed.first->position : 0;
}

HRESULT ComponentFileIndex::collect(const char* separator, const char* componentFile,
                                    const char* resourceName, CollectedText& collected) const {
    if (!m_hasComponents) {
        traceNoComponents();
        return E_FAIL;
    }
    const std::pair<const Filed*, const Filed*> filed = candidates(componentFile);
    const Filed* const first = filed.first;
    const size_t candidateCount = static_cast<size_t>(filed.second - filed.first);

    // The two lists are ascending: visit their union in the order of the
    // component list, as a walk of the whole list would.
    Walk walk(m_document, separator, componentFile, resourceName, collected);
    size_t a = 0;
    size_t b = 0;
    while (a < candidateCount || b < m_everyWalk.size()) {
        int32_t position;
        // Testing b first keeps m_everyWalk[b] from being read past its end. Filed positions 2 and
        // 7 with 4 in the other list are visited as 2, 4, 7. The constructor puts a position in at
        // most one list, so none comes twice.
        if (b == m_everyWalk.size() || (a < candidateCount && first[a].position < m_everyWalk[b])) {
            position = first[a++].position;
        } else {
            position = m_everyWalk[b++];
        }
        // Visiting in list order matters here: without a separator the first match ends the walk,
        // and with one the order decides how the text is joined.
        if (!walk.visit(position)) break;
    }
    return walk.result();
}

}  // namespace vks_registration
