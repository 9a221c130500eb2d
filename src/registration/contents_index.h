// "VKRContentsSection" indexed by product path, for a merge that drops the
// earlier contributions of many products.
//
// The walk of the section (contents_walk.h) finds a product's contributions
// by looking at every entry of every product, so a merge of n products that
// drops each one's contributions costs n walks.  The index is built by one
// walk and finds the keys a product may own in time of that product's
// entries.  It answers exactly what a walk would find now: each key it
// holds for a product is read again from the document and counts only when
// its value still names that product, so keys that a later product took
// over are passed by.
//
// A key that looks like a piece of a continuation run ("base Line0001")
// makes a walk join runs of entries by their position; the index then gives
// up and every drop walks the section, as it always did.
#ifndef VKSUTILS_REGISTRATION_CONTENTS_INDEX_H
#define VKSUTILS_REGISTRATION_CONTENTS_INDEX_H

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/place_index.h"
#include "ini/ini.h"

namespace vks_registration {

// A path in the form that the section's comparison of paths folds it to:
// white space at the ends dropped, ASCII letters in upper case.
std::string foldedPath(const char* path);

// The components each product file brought, by one walk of the section:
// the folded path of the product -> its components in document order.
// Raises std::bad_alloc.
using ComponentsByProduct = std::unordered_map<std::string, std::vector<std::string>>;
ComponentsByProduct componentsByProduct(IniHandle* registration);

class ContentsIndex {
public:
    // Nothing is walked yet: a construction that merges nothing never needs
    // the index, and the first drop walks the section as it is then.
    ContentsIndex() = default;

    // Removes the sections, "ZULComponents" entries and contents entries
    // that earlier merges of the product file at productPath contributed,
    // as dropProductContributions does.  The first call walks the
    // document's "VKRContentsSection" once; raises std::bad_alloc.
    void dropContributions(IniHandle* registration, const char* productPath);

    // Notes that the merge stored key in the section with productPath as
    // its value.  Before the first drop there is nothing to note: the walk
    // will find the entry in the document.
    void noteStored(const char* key, const char* productPath);

private:
    // A product path in the folded form of foldedPath, with the keys whose
    // value named it when they were seen, chained in the order seen.
    struct Product {
        uint32_t path;  // offset in m_text
        int32_t firstKey;
        int32_t lastKey;
    };
    struct Key {
        uint32_t text;  // offset in m_text
        int32_t next;
    };

    void build(IniHandle* registration);
    // The product's place in m_products, or PlaceIndex::k_Free.
    int32_t find(const std::string& folded) const;
    uint32_t keep(const char* text, size_t length);
    void forget();

    bool m_built = false;
    bool m_usable = true;
    // Paths and keys, each ending in a 0 byte; the keys and products; and the
    // products by the hash of their paths.  A product costs its path, its
    // keys and a few words,
    // where a hash map of vectors of strings costs some 200 bytes more, kept
    // while the document a merge builds is at its largest.
    std::vector<char> m_text;
    std::vector<Key> m_keys;
    std::vector<Product> m_products;
    zq::vyn::PlaceIndex m_byPath;
};

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_CONTENTS_INDEX_H
