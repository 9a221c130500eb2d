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

int32_t ContentsIndex::find(const std::string& folded) const {
    if (m_byPath.empty()) return zq::vyn::PlaceIndex::k_Free;
    return m_byPath[m_byPath.slotOf(
        zq::vyn::hashBytes(folded.data(), folded.size()), [&](uint32_t place) {
            return strcmp(m_text.data() + m_products[place].path, folded.c_str()) == 0;
        })];
}

uint32_t ContentsIndex::keep(const char* text, size_t length) {
    const uint32_t offset = static_cast<uint32_t>(m_text.size());
    m_text.insert(m_text.end(), text, text + length);
    m_text.push_back('\0');
    return offset;
}

void ContentsIndex::forget() {
    std::vector<char>().swap(m_text);
    std::vector<Key>().swap(m_keys);
    std::vector<Product>().swap(m_products);
    m_byPath.clear();
}

void ContentsIndex::noteStored(const char* key, const char* productPath) {
    if (!m_built || !m_usable) return;
    if (joinsRuns(key)) {
        m_usable = false;
        forget();
        return;
    }
    const std::string folded = foldedPath(productPath);
    int32_t place = find(folded);
    if (place == zq::vyn::PlaceIndex::k_Free) {
        m_byPath.reserveOneMore(m_products.size(), [this](uint32_t each) {
            const char* path = m_text.data() + m_products[each].path;
            return zq::vyn::hashBytes(path, strlen(path));
        });
        place = static_cast<int32_t>(m_products.size());
        m_products.push_back(Product{keep(folded.data(), folded.size()), -1, -1});
        m_byPath.add(zq::vyn::hashBytes(folded.data(), folded.size()),
                     static_cast<uint32_t>(place));
    }
    const int32_t added = static_cast<int32_t>(m_keys.size());
    m_keys.push_back(Key{keep(key, strlen(key)), -1});
    Product& product = m_products[static_cast<size_t>(place)];
    if (product.lastKey >= 0) {
        m_keys[static_cast<size_t>(product.lastKey)].next = added;
    } else {
        product.firstKey = added;
    }
    product.lastKey = added;
}

void ContentsIndex::dropContributions(IniHandle* registration, const char* productPath) {
    if (!m_built) build(registration);
    if (!m_usable) {
        dropProductContributions(registration, productPath);
        return;
    }
    const int32_t place = find(foldedPath(productPath));
    if (place == zq::vyn::PlaceIndex::k_Free) return;
    // The product's keys leave the index; the product stays, with none.
    Product& product = m_products[static_cast<size_t>(place)];
    std::vector<std::string> keys;
    for (int32_t at = product.firstKey; at >= 0; at = m_keys[static_cast<size_t>(at)].next) {
        keys.emplace_back(m_text.data() + m_keys[static_cast<size_t>(at)].text);
    }
    product.firstKey = -1;
    product.lastKey = -1;
    // As the walk does: every contribution is found before any is removed.
    std::vector<const std::string*> owned;
    for (const std::string& key : keys) {
        // The value as a walk sees it: unescaped and cut at its limit.
        char value[k_ValueLimit + 1];
        if (IniGetStringBuffer(registration, k_ContentsSection, key.c_str(), value, sizeof value) ==
                1 &&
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
