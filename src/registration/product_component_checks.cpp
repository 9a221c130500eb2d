#include "registration/product_component_checks.h"

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/guid_order.h"
#include "foundation/trace_sink.h"
#include "registration/component_name_rule.h"
#include "registration/contents_walk.h"
#include "registration/identifier_text.h"
#include "registration/registration_keys.h"
#include "registration/registration_layout.h"
#include "registration/section_entries.h"

namespace vks_registration {

namespace {

constexpr char k_RefusedComponentMessage[] =
    "Warning: Component %s of product file %s is not merged: its name %s";
constexpr char k_RefusedContentsEntryMessage[] =
    "Warning: Contents entry %s of product file %s is not merged: its name %s";
constexpr char k_NoIdentifierMessage[] =
    "Warning: Component %s of product file %s has no GUID as its Identifier (\"%s\"); it is "
    "registered under GUID_NULL";
constexpr char k_SharedIdentifierMessage[] =
    "Warning: Component %s of product file %s has the identifier of component %s; only one of "
    "them is registered";
constexpr char k_ContinuationNameMessage[] =
    "Warning: Component %s of product file %s has a name that reads as a continuation key in "
    "VKRContentsSection; it is not dropped with its product";

// What an "Identifier" that is no GUID is read as.
constexpr GUID k_NoIdentifier = {};

bool equalsNoCase(const char* a, const char* b) { return IniCompareNoCase(a, b) == 0; }

// One warning line of a format with up to three "%s"; traceWarning shows
// the control characters of the names as "?".
void warn(const char* format, const char* first, const char* second, const char* third = "") {
    char message[k_TraceLineCapacity];
    // A text the format does not name is passed and not used.
    snprintf(message, sizeof message, format, first, second, third);
    traceWarning("%s", message);
}

// Refuses a name the file cannot hold, with its warning.
bool takesName(const char* format, const char* name, const char* productPath) {
    const ComponentNameFault fault = componentNameFault(name);
    if (fault == ComponentNameFault::None) return true;
    warn(format, name, productPath, componentNameFaultText(fault));
    return false;
}

// The component's "Identifier" as the reader reads it from its section:
// cut at 259 characters, empty when absent.
struct IdentifierText {
    IdentifierText(IniHandle* registration, const char* name) {
        IniGetStringBuffer(registration, name, k_IdentifierKey, text, sizeof text);
    }
    GUID identifier() const { return identifierFromText(text); }
    char text[k_PathLimit + 1] = "";
};

GUID registeredIdentifier(IniHandle* registration, const char* name) {
    return IdentifierText(registration, name).identifier();
}

// The product's components that the merge took, by the key the reader
// reads ("ZULComponents") and the name the contents section records.
std::vector<std::pair<std::string, std::string>> takenComponents(IniHandle* registration,
                                                                 IniHandle* product) {
    std::vector<std::pair<std::string, std::string>> taken;
    forEachSectionEntry(product, k_ComponentsSection, [&](int32_t, const char* key, char* value) {
        if (isRegistrableComponentName(key) && isRegistrableComponentName(value) &&
            IniEntryExists(registration, k_ComponentsSection, key) == 1) {
            taken.emplace_back(key, value);
        }
    });
    return taken;
}

// "name" or "name of product file path", as the contents section records
// the component.
std::string described(IniHandle* registration, const std::string& name) {
    char path[k_ValueLimit + 1];
    if (IniGetStringBuffer(registration, k_ContentsSection, name.c_str(), path, sizeof path) != 1) {
        return name;
    }
    return name + " of product file " + path;
}

}  // namespace

bool takesProductEntry(const char* section, const char* key, const char* value,
                       const char* productPath) {
    if (equalsNoCase(section, k_ComponentsSection)) {
        return takesName(k_RefusedComponentMessage, value, productPath) &&
               (strcmp(key, value) == 0 || takesName(k_RefusedComponentMessage, key, productPath));
    }
    if (equalsNoCase(section, k_ContentsSection)) {
        return takesName(k_RefusedContentsEntryMessage, key, productPath);
    }
    return true;
}

bool isSectionOfRefusedComponent(IniHandle* product, const char* section) {
    const ComponentNameFault fault = componentNameFault(section);
    if (fault == ComponentNameFault::None || fault == ComponentNameFault::SectionOfTheFile) {
        return false;
    }
    if (IniEntryExists(product, k_ComponentsSection, section) == 1) return true;
    // The reader joins the entries of components named "Press Line0001" and
    // "Press Line0002" into one entry "Press", whose value holds both names.
    bool listed = false;
    forEachSectionEntry(product, k_ComponentsSection, [&](int32_t, const char*, char* value) {
        if (equalsNoCase(value, section) ||
            (!isRegistrableComponentName(value) && strstr(value, section) != nullptr)) {
            listed = true;
        }
    });
    return listed;
}

int32_t IdentifierOwners::find(const GUID& identifier) const {
    if (m_byHash.empty()) return zq::vyn::PlaceIndex::k_Free;
    return m_byHash[m_byHash.slotOf(
        zq::vyn::hashBytes(&identifier, sizeof identifier),
        [&](uint32_t place) { return m_identifiers[place].identifier == identifier; })];
}

void IdentifierOwners::note(IniHandle* registration, const char* name) {
    const GUID identifier = registeredIdentifier(registration, name);
    if (identifier == k_NoIdentifier) return;
    int32_t place = find(identifier);
    if (place == zq::vyn::PlaceIndex::k_Free) {
        m_byHash.reserveOneMore(m_identifiers.size(), [this](uint32_t each) {
            return zq::vyn::hashBytes(&m_identifiers[each].identifier, sizeof(GUID));
        });
        place = static_cast<int32_t>(m_identifiers.size());
        m_identifiers.push_back(Identifier{identifier, -1});
        m_byHash.add(zq::vyn::hashBytes(&identifier, sizeof identifier),
                     static_cast<uint32_t>(place));
    }
    Identifier& known = m_identifiers[static_cast<size_t>(place)];
    for (int32_t at = known.firstName; at >= 0; at = m_names[static_cast<size_t>(at)].next) {
        if (strcmp(m_text.data() + m_names[static_cast<size_t>(at)].text, name) == 0) return;
    }
    const uint32_t offset = static_cast<uint32_t>(m_text.size());
    m_text.insert(m_text.end(), name, name + strlen(name) + 1);
    m_names.push_back(Name{offset, known.firstName});
    known.firstName = static_cast<int32_t>(m_names.size() - 1);
}

void IdentifierOwners::noteMerged(IniHandle* registration, IniHandle* product) {
    if (!m_filled) {
        m_filled = true;
        forEachSectionEntry(registration, k_ComponentsSection,
                            [&](int32_t, const char* key, char*) { note(registration, key); });
        return;
    }
    // A component gets an identifier only through an "Identifier" the
    // product wrote in a section of the component's name, or through the
    // "ZULComponents" entry that lists the component.
    const int32_t count = IniGetNumSections(product);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniGetSectionName(product, position, &section) == 1) note(registration, section);
    }
    forEachSectionEntry(product, k_ComponentsSection,
                        [&](int32_t, const char* key, char*) { note(registration, key); });
}

bool IdentifierOwners::mayHaveOtherOwner(const GUID& identifier,
                                         const std::set<std::string>& own) const {
    const int32_t place = find(identifier);
    if (place == zq::vyn::PlaceIndex::k_Free) return false;
    for (int32_t at = m_identifiers[static_cast<size_t>(place)].firstName; at >= 0;
         at = m_names[static_cast<size_t>(at)].next) {
        if (own.count(std::string(m_text.data() + m_names[static_cast<size_t>(at)].text)) == 0)
            return true;
    }
    return false;
}

void warnOfUnregistrableComponents(IniHandle* registration, IniHandle* product,
                                   const char* productPath, IdentifierOwners* known) {
    if (known != nullptr) known->noteMerged(registration, product);
    const std::vector<std::pair<std::string, std::string>> taken =
        takenComponents(registration, product);
    if (taken.empty()) return;

    std::set<std::string> own;
    for (const auto& component : taken) own.insert(component.first);
    bool othersMayShare = known == nullptr;
    for (const auto& component : taken) {
        if (othersMayShare) break;
        const GUID identifier = registeredIdentifier(registration, component.first.c_str());
        othersMayShare = identifier != k_NoIdentifier && known->mayHaveOtherOwner(identifier, own);
    }
    // The identifiers of every other component the file registers, when
    // one of them may be among the product's.
    std::map<GUID, std::string> owners;
    if (othersMayShare) {
        forEachSectionEntry(registration, k_ComponentsSection,
                            [&](int32_t, const char* key, char*) {
                                if (own.count(key) != 0) return;
                                const GUID identifier = registeredIdentifier(registration, key);
                                if (identifier != k_NoIdentifier) owners.emplace(identifier, key);
                            });
    }

    for (const auto& component : taken) {
        const char* name = component.first.c_str();
        const IdentifierText text(registration, name);
        const GUID identifier = text.identifier();
        if (identifier == k_NoIdentifier) {
            warn(k_NoIdentifierMessage, name, productPath, text.text);
        } else {
            const auto found = owners.emplace(identifier, component.first);
            if (!found.second) {
                warn(k_SharedIdentifierMessage, name, productPath,
                     described(registration, found.first->second).c_str());
            }
        }
        const std::string& recorded = component.second;
        if (isContinuationKey(recorded.c_str(), static_cast<uint32_t>(strnlen(
                                                    recorded.c_str(), k_ContentsKeyLimit)))) {
            warn(k_ContinuationNameMessage, recorded.c_str(), productPath);
        }
    }
}

}  // namespace vks_registration
