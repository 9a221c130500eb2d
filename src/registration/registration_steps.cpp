/*
 * Runs each merge step as the free function of the same name over the one document held by
 * reference.
 */
#include "registration/registration_steps.h"

#include "registration/deleted_components.h"
#include "registration/fragment_flags.h"

namespace vks_registration {

HRESULT DocumentSteps::hasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) {
    const zq::vyn::NarrowString name(section);
    // Without the namespace the name would find this member instead of the free function.
    return vks_registration::hasDDChanged(m_document.handle(), product, name.c_str(), changed);
}

HRESULT DocumentSteps::removeDeletedComponents() {
    // Passing *this lets the removal come back through this object's
    // removeComponentsIfFileDoesNotExist.
    return vks_registration::removeDeletedComponents(m_document.handle(), *this);
}

void DocumentSteps::removeComponentsIfFileDoesNotExist(char* name, char* productPath,
                                                       KeyList& removal, int32_t first,
                                                       int32_t last) {
    vks_registration::removeComponentsIfFileDoesNotExist(m_document, name, productPath, removal,
                                                         first, last);
}

}  // namespace vks_registration
