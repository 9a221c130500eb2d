// The one seam between the merge and whoever runs it: the steps of the
// merge that a registrar may replace.  The merge (product_merge.h) reaches
// the change detection of a data dictionary, the removal of the components
// of deleted product files (deleted_components.h) and the write of the
// registration file through these calls only, and never calls back in any
// other way.  The file-backed registrar answers them with its own virtual
// operations, whose plain forms are the ones DocumentSteps runs; DocumentSteps
// does them over a document alone, for the merge's tests, its fuzz target and
// its benchmark.  The merge holds no lock: the caller holds whatever guards
// the document around the whole run.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_STEPS_H
#define VKSUTILS_REGISTRATION_REGISTRATION_STEPS_H

#include "ini/ini.h"
#include "registration/contents_walk.h"
#include "registration/registration_document.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

class RegistrationSteps {
public:
    // Whether the product's section is a data dictionary the merge flags
    // (fragment_flags.h).
    virtual HRESULT hasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) = 0;
    // Once every product is merged: the components of deleted product files
    // go, each contents entry through removeComponentsIfFileDoesNotExist.
    virtual HRESULT removeDeletedComponents() = 0;
    virtual void removeComponentsIfFileDoesNotExist(char* name, char* productPath, KeyList& removal,
                                                    int32_t first, int32_t last) = 0;
    // After each product merged.
    virtual void writeRegistrationFile() = 0;

protected:
    ~RegistrationSteps() = default;
};

class DocumentSteps : public RegistrationSteps {
public:
    explicit DocumentSteps(RegistrationDocument& document) : m_document(document) {}

    HRESULT hasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) override;
    HRESULT removeDeletedComponents() override;
    void removeComponentsIfFileDoesNotExist(char* name, char* productPath, KeyList& removal,
                                            int32_t first, int32_t last) override;
    void writeRegistrationFile() override { m_document.write(); }

private:
    RegistrationDocument& m_document;
};

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_STEPS_H
