// Recording an expert in the registration file.
//
// The section of an expert holds its braced identifier, the bare name of its
// file (the reader completes it with the system directory), a resource
// expert's "PnP", and the binding classes read for its file at construction,
// when there are any.  A registered component of the same identifier is
// refreshed at once; an expert not yet registered enters the registry the
// next time a registrar reads the file.

#include "foundation/guid_text.h"
#include "foundation/osdep/path.h"
#include "registrar/component_record.h"
#include "registration/document_sets.h"
#include "registrar/linux_registrar.h"
#include "registration/registration_layout.h"
#include "vksutils/vksutils.h"

using zq::vyn::NarrowString;
using zq::vyn::WideString;
namespace layout = vks_registration;

namespace {

// Replaces an owned string of a registered record by a copy (null for a
// null source), releasing the one it held.  When the heap cannot give the
// copy, the record keeps the string it had rather than losing it.
void replaceString(WCHAR*& field, const WCHAR* source) {
    WCHAR* copy = CopyComponentString(source);
    if (copy == nullptr && source != nullptr) return;
    vksFree(field);
    field = copy;
}

}  // namespace

HRESULT CvksLinuxRegistrar::RegisterResourceExpert(_vksComponent2* record) {
    return RegisterExpert(record, true);
}

HRESULT CvksLinuxRegistrar::RegisterObjectExpert(_vksComponent2* record) {
    return RegisterExpert(record, false);
}

HRESULT CvksLinuxRegistrar::RegisterExpert(_vksComponent2* record, bool resourceExpert) {
    zq::vyn::osdep::MutexHolder hold(RegistrarLock());
    IniHandle* document = Document().handle();
    const NarrowString section(record->name);
    const char* s = section.c_str();

    char identifier[zq::vyn::k_GuidTextLength + 1];
    zq::vyn::formatGuidText(record->identifier, identifier);
    const WideString bareFileName = zq::vyn::osdep::path::fileName(WideString(record->fileName));

    vks_registration::setString(document, layout::k_ComponentsSection, s, s);
    vks_registration::setString(document, s, layout::k_IdentifierKey, identifier);
    vks_registration::setString(document, s, layout::k_FileNameKey, NarrowString(bareFileName).c_str());
    if (resourceExpert) {
        vks_registration::setString(document, s, layout::k_PnPKey,
                     NarrowString(record->detail.resource.pnp).c_str());
    }
    if (record->fileName != nullptr) {
        const BindingClassCache::const_iterator table =
            BindingClasses().cache.find(WideString(record->fileName));
        if (table != BindingClasses().cache.end()) {
            const BindingClassTable::const_iterator group = table->second.find(record->identifier);
            if (group != table->second.end()) {
                vks_registration::setString(document, s, k_BindingClassesKey,
                             bindingClassGroupText(group->first, group->second).c_str());
            }
        }
    }
    Document().write();

    WithComponent(record->identifier, [&](CvksComponent& registered) {
        replaceString(registered.name, record->name);
        replaceString(registered.fileName,
                      record->fileName != nullptr ? bareFileName.c_str() : nullptr);
        // Only a registered resource expert has a pnp of its own; the detail
        // of any other kind is not a string.
        if (resourceExpert && registered.type == vksResourceExpert) {
            replaceString(registered.detail.resource.pnp, record->detail.resource.pnp);
        }
    });
    return S_OK;
}
