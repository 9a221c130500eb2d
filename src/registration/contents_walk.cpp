#include "registration/contents_walk.h"

#include <string.h>

#include <algorithm>

#include "registration/section_entries.h"

namespace vks_registration {

using zq::vyn::NarrowString;
using zq::vyn::WideString;

namespace {

// Characters of " Line" and four digits at the end of a continuation key.
constexpr uint32_t k_ContinuationSuffix = 9;
constexpr uint32_t k_ContinuationMinimum = 11;

// Copies at most limit characters of text into a buffer of limit + 1 bytes.
uint32_t copyBounded(char* buffer, uint32_t limit, const char* text) {
    const uint32_t length = static_cast<uint32_t>(strnlen(text, limit));
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return length;
}

// Appends to a buffer of limit + 1 bytes that holds length characters.
uint32_t appendBounded(char* buffer, uint32_t length, uint32_t limit, const char* text) {
    if (length >= limit) return length;
    return length + copyBounded(buffer + length, limit - length, text);
}

class Walker {
public:
    explicit Walker(const std::function<void(const ContentsEntry&)>& out) : m_out(out) {}

    void entry(int32_t position, const char* key, const char* value) {
        char bounded[k_ContentsKeyLimit + 1];
        const uint32_t length = copyBounded(bounded, k_ContentsKeyLimit, key);
        if (isContinuationKey(bounded, length)) {
            bounded[length - k_ContinuationSuffix] = '\0';
            if (!m_pending) {
                start(bounded, value, position);
                return;
            }
            if (strcmp(m_pendingEntry.name, bounded) == 0) {
                m_valueLength =
                    appendBounded(m_pendingEntry.path, m_valueLength, k_ValueLimit, value);
                return;
            }
            handOver(position - 1);
            start(bounded, value, position);
            return;
        }
        if (m_pending) handOver(position - 1);
        ContentsEntry single;
        copyBounded(single.name, k_ContentsKeyLimit, bounded);
        copyBounded(single.path, k_ValueLimit, value);
        single.first = position;
        single.last = position;
        m_out(single);
    }

    void end(int32_t count) {
        if (m_pending) handOver(count);
    }

private:
    void start(const char* base, const char* value, int32_t position) {
        copyBounded(m_pendingEntry.name, k_ContentsKeyLimit, base);
        m_valueLength = copyBounded(m_pendingEntry.path, k_ValueLimit, value);
        m_pendingEntry.first = position;
        m_pending = true;
    }

    void handOver(int32_t last) {
        m_pendingEntry.last = last;
        m_out(m_pendingEntry);
        m_pending = false;
    }

    const std::function<void(const ContentsEntry&)>& m_out;
    ContentsEntry m_pendingEntry{};
    uint32_t m_valueLength = 0;
    bool m_pending = false;
};

}  // namespace

bool isContinuationKey(const char* key, uint32_t length) {
    return length >= k_ContinuationMinimum && memcmp(key + length - 8, "Line", 4) == 0;
}

std::vector<ContentsEntry> walkContents(IniHandle* document) {
    std::vector<ContentsEntry> entries;
    forEachContentsEntry(document, [&](const ContentsEntry& entry) { entries.push_back(entry); });
    return entries;
}

ContentsEntries::ContentsEntries(IniHandle* document) {
    // Every logical entry holds one document entry at least.
    m_entries.reserve(
        static_cast<size_t>(std::max(IniGetNumEntries(document, k_ContentsSection), 0)));
    forEachContentsEntry(document, [&](const ContentsEntry& entry) {
        const uint32_t name = keep(entry.name);
        const uint32_t path = keep(entry.path);
        m_entries.push_back(Entry{name, path, entry.first, entry.last});
    });
}

uint32_t ContentsEntries::keep(const char* text) {
    const uint32_t start = static_cast<uint32_t>(m_text.size());
    m_text.insert(m_text.end(), text, text + strlen(text) + 1);
    return start;
}

void forEachContentsEntry(IniHandle* document,
                          const std::function<void(const ContentsEntry&)>& visit) {
    Walker walker(visit);
    const int32_t count = forEachSectionEntry(document, k_ContentsSection,
                                              [&](int32_t position, const char* key, char* value) {
                                                  walker.entry(position, key, value);
                                              });
    walker.end(count);
}

void collectContentsKeys(IniHandle* document, int32_t first, int32_t last, KeyList& removal) {
    for (int32_t position = first; position <= last; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, k_ContentsSection, position, &key) == 1) {
            removal.push_back(WideString(key));
        }
    }
}

void removeContentsKeys(IniHandle* document, const KeyList& removal) {
    for (const WideString& key : removal) {
        const NarrowString narrow(key);
        IniRemoveEntry(document, k_ContentsSection, narrow.c_str());
    }
}

}  // namespace vks_registration
