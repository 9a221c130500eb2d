// The steps of the merge that a registrar may replace: the change detection
// of a data dictionary, the removal of the components of deleted product
// files, and the write of the registration file.  The file-backed registrar
// answers them with its own virtual operations; DocumentSteps does them the
// plain way over a document alone, for the merge's tests, its fuzz target
// and its benchmark.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_STEPS_H
#define VKSUTILS_REGISTRATION_REGISTRATION_STEPS_H

#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "ini/ini.h"
#include "registration/registration_document.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

typedef zq::vyn::Vector<zq::vyn::WideString> KeyList;

class RegistrationSteps {
public:
    virtual HRESULT hasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) = 0;
    virtual HRESULT removeDeletedComponents() = 0;
    virtual void removeComponentsIfFileDoesNotExist(char* name, char* productPath,
                                                    KeyList& removal, int32_t first,
                                                    int32_t last) = 0;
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
