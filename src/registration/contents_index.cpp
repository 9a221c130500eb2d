#include "registration/contents_index.h"

#include <string.h>

#include "foundation/c_locale_upper.h"
#include "ini/store/ini_compare.h"
#include "registration/contents_walk.h"
#include "registration/product_merge.h"
#include "registration/registration_layout.h"
#include "registration/section_entries.h"

namespace vks_registration {

// Paths are compared as IniCompareNoCase compares them.  Two paths that
// compare equal have the same folded form; the comparison itself decides
// among the keys filed under one form.
std::string foldedPath(const char* path) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(path);
    while (iniIsSpace(*begin)) ++begin;
    const unsigned char* end = begin + strlen(reinterpret_cast<const char*>(begin));
    while (end > begin && iniIsSpace(end[-1])) --end;
    std::string folded;
    folded.reserve(static_cast<size_t>(end - begin));
    for (const unsigned char* p = begin; p < end; ++p) {
        folded += static_cast<char>(zq::vyn::cLocaleUpper(*p));
    }
    return folded;
}

ComponentsByProduct componentsByProduct(IniHandle* registration) {
    ComponentsByProduct components;
    forEachContentsEntry(registration, [&](const ContentsEntry& entry) {
        components[foldedPath(entry.path)].emplace_back(entry.name);
    });
    return components;
}

namespace {

// Whether a walk would take the key for a piece of a continuation run: it
// looks at the key cut at its limit.
bool joinsRuns(const char* key) {
    return isContinuationKey(key, static_cast<uint32_t>(strnlen(key, k_ContentsKeyLimit)));
}

}  // namespace

void ContentsIndex::build(IniHandle* registration) {
    m_built = true;
    forEachSectionEntry(registration, k_ContentsSection,
                        [&](int32_t, const char* key, char* value) { noteStored(key, value); });
}

void ContentsIndex::noteStored(const char* key, const char* productPath) {
    if (!m_built || !m_usable) return;
    if (joinsRuns(key)) {
        m_usable = false;
        m_keysByProduct.clear();
        return;
    }
    m_keysByProduct[foldedPath(productPath)].emplace_back(key);
}

void ContentsIndex::dropContributions(IniHandle* registration, const char* productPath) {
    if (!m_built) build(registration);
    if (!m_usable) {
        dropProductContributions(registration, productPath);
        return;
    }
    const auto found = m_keysByProduct.find(foldedPath(productPath));
    if (found == m_keysByProduct.end()) return;
    const std::vector<std::string> keys = std::move(found->second);
    m_keysByProduct.erase(found);
    // As the walk does: every contribution is found before any is removed.
    std::vector<const std::string*> owned;
    for (const std::string& key : keys) {
        // The value as a walk sees it: unescaped and cut at its limit.
        char value[k_ValueLimit + 1];
        if (IniGetStringBuffer(registration, k_ContentsSection, key.c_str(), value,
                               sizeof value) == 1 &&
            IniCompareNoCase(value, productPath) == 0) {
            owned.push_back(&key);
        }
    }
    for (const std::string* key : owned) {
        // A walk names the component by the key cut at its limit.
        const std::string name = key->substr(0, k_ContentsKeyLimit);
        IniRemoveSection(registration, name.c_str());
        IniRemoveEntry(registration, k_ComponentsSection, name.c_str());
    }
    for (const std::string* key : owned) {
        IniRemoveEntry(registration, k_ContentsSection, key->c_str());
    }
}

}  // namespace vks_registration
