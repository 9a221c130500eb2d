// What the merge tells about a product's components that cannot be
// registered as the product wrote them.  Each is told once, by one warning
// line naming the component and its product file, when the product is
// merged:
//   - a name the registration file cannot hold (component_name_rule.h): the
//     component is not merged at all, neither its "ZULComponents" entry,
//     nor its contents entry, nor its section (unless that section is one
//     of the file's own, whose entries are merged as they always were);
//   - an "Identifier" that is no GUID: the component would be registered
//     under GUID_NULL, in the place of any other component without one;
//   - an identifier that another component has: the registry keeps one
//     component per identifier, so one of the two is lost; both are named;
//   - a name that the walk of "VKRContentsSection" takes for a piece of a
//     continuation run ("AssemblyLine_HMI"): the drop of the product's
//     contributions then misses the component's section, which stays
//     when the product changes.
// The components are merged as before in all but the first case.
#ifndef VKSUTILS_REGISTRATION_PRODUCT_COMPONENT_CHECKS_H
#define VKSUTILS_REGISTRATION_PRODUCT_COMPONENT_CHECKS_H

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/guid_order.h"
#include "foundation/place_index.h"
#include "ini/ini.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// Whether the merge takes the entry key = value of the product's section:
// every entry but those of "ZULComponents" whose key or value is a name the
// file cannot hold, and those of "VKRContentsSection" whose key is.  Warns
// of each entry it refuses.
bool takesProductEntry(const char* section, const char* key, const char* value,
                       const char* productPath);

// Whether the product's section is that of a component the merge does not
// take, and is passed over: a section whose name the file cannot hold as a
// component's, named by an entry of the product's "ZULComponents" that the
// merge refuses.
bool isSectionOfRefusedComponent(IniHandle* product, const char* section);

// The identifiers of the registered components, kept across the products
// of one merge: a merge of many products then looks, for each product, at
// the components that may share one of its identifiers rather than at every
// component.  It may hold names that no longer have an identifier (they
// only make the check look at every component), never misses one that has
// it: it is filled by one look at every component, then kept up to date
// with the names each merged product may have given an identifier, its
// sections and its "ZULComponents" keys.
class IdentifierOwners {
public:
    // Notes what the product just merged may have changed.  Raises
    // std::bad_alloc.
    void noteMerged(IniHandle* registration, IniHandle* product);
    // Whether a component whose name is not among own may have identifier.
    bool mayHaveOtherOwner(const GUID& identifier, const std::set<std::string>& own) const;

private:
    // An identifier and the first of its names; each name links to the
    // next name of the same identifier.
    struct Identifier {
        GUID identifier;
        int32_t firstName;
    };
    struct Name {
        uint32_t text;  // offset in m_text
        int32_t next;   // the next name of the identifier, or -1
    };

    void note(IniHandle* registration, const char* name);
    // The identifier's place in m_identifiers, or PlaceIndex::k_Free.
    int32_t find(const GUID& identifier) const;

    bool m_filled = false;
    // The identifiers, their names (the texts in one block, each ending in a
    // 0 byte) and the identifiers by hash: some 50 bytes a component, where
    // a map of vectors of strings takes some 140, and a merge of many
    // products keeps them while the document it builds is at its largest.
    std::vector<Identifier> m_identifiers;
    std::vector<Name> m_names;
    std::vector<char> m_text;
    zq::vyn::PlaceIndex m_byHash;
};

// Once the product is merged: warns of each of its components that the
// registry will not hold as written (identifier, shared identifier, name
// the contents walk misreads).  owners, when given, is the merge's record
// of identifiers, which it keeps up to date.
void warnOfUnregistrableComponents(IniHandle* registration, IniHandle* product,
                                   const char* productPath, IdentifierOwners* owners = nullptr);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_PRODUCT_COMPONENT_CHECKS_H
