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

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/guid_order.h"
#include "ini/ini.h"

namespace vks_registration {

// The identifiers of the components "ZULComponents" lists, kept across the
// merges of one construction, so that the check of each merged product for
// identifiers another component has costs what that product holds rather
// than a walk of every component.  Nothing is read until a check needs it.
// The index answers only when it is sure of the walk's answer and tells
// the check to walk otherwise: when two other components share the
// identifier asked for (the walk names the first of them in the list's
// order), or when the list holds a name the file cannot hold.  Names are
// kept spelled as the document spells them.
class ComponentIdentifierIndex {
public:
    // Once the product is merged: notes the identifiers of the components
    // its sections and its "ZULComponents" entries may have changed.
    // Entries that a drop removed stay until a lookup finds them gone.
    void noteMerged(IniHandle* registration, IniHandle* product);

    // For each identifier asked, the component that a walk of the list
    // finds first with that identifier among those not named in own, if
    // any, added to owners.  False, with owners as it was, when the index
    // cannot tell.  Raises std::bad_alloc.
    bool findOwners(IniHandle* registration, const std::set<GUID>& identifiers,
                    const std::set<std::string>& own, std::map<GUID, std::string>& owners);

private:
    // Names compare as the document compares its keys.
    struct KeyOrder {
        bool operator()(const std::string& a, const std::string& b) const {
            return IniCompareNoCase(a.c_str(), b.c_str()) < 0;
        }
    };

    void build(IniHandle* registration);
    void note(IniHandle* registration, const std::string& spelling);

    bool m_built = false;
    bool m_usable = true;
    // Every listed name -> its spelling in the document.
    std::map<std::string, std::string, KeyOrder> m_spellings;
    // Identifier -> components that had it when noted, as the document
    // spells them; some may have changed or gone since.
    std::map<GUID, std::vector<std::string>> m_byIdentifier;
};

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

// Once the product is merged: warns of each of its components that the
// registry will not hold as written (identifier, shared identifier, name
// the contents walk misreads).  With an index of the construction's merge,
// other components' identifiers are looked up there, else walked.
void warnOfUnregistrableComponents(IniHandle* registration, IniHandle* product,
                                   const char* productPath,
                                   ComponentIdentifierIndex* identifiers = nullptr);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_PRODUCT_COMPONENT_CHECKS_H
