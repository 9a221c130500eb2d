// The merge and change detection as operations of the file-backed
// registrar.  Each runs with the registrar's lock held for its whole run;
// the steps a derived registrar may replace (HasDDChanged, the removal of
// deleted products' components) are reached through its virtual operations.

#include "registrar/didevur/didevur_registrar.h"
#include "registrar/didevur/product_merge.h"
#include "registrar/didevur/registration_steps.h"
#include "frame/entry_frame.h"

using zq::vyn::osdep::MutexHolder;

namespace {

// Leads the merge back into the registrar: updateRegistrationFile calls a step, the step calls the
// registrar's operation, and that calls the merge's free function with the registrar's own
// document. It holds two references and owns nothing, so each operation builds one on its stack
// for a single run.
class RegistrarSteps : public vks_registration::RegistrationSteps {
public:
    explicit RegistrarSteps(CvksDidevurRegistrar& registrar,
                            vks_registration::RegistrationDocument& document)
        : m_registrar(registrar), m_document(document) {}

    HRESULT hasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) override {
        return m_registrar.HasDDChanged(product, section, changed);
    }
    HRESULT removeDeletedComponents() override { return m_registrar.RemoveDeletedComponents(); }
    void removeComponentsIfFileDoesNotExist(char* name, char* productPath,
                                            vks_registration::KeyList& removal, int32_t first,
                                            int32_t last) override {
        m_registrar.RemoveComponentsIfFileDoesNotExist(name, productPath, removal, first, last);
    }
    // The answer of write() is dropped: a failed write is traced there, and the merge goes on with
    // the changed document in memory.
    void writeRegistrationFile() override { m_document.write(); }

private:
    CvksDidevurRegistrar& m_registrar;
    vks_registration::RegistrationDocument& m_document;
};

}  // namespace

HRESULT CvksDidevurRegistrar::UpdateRegistrationFile() {
    // The steps call HasDDChanged and RemoveDeletedComponents, which take this lock again while it
    // is held here, so it must admit re-entry by the task that holds it.
    MutexHolder hold(RegistrarLock());
    RegistrarSteps steps(*this, Document());
    return vks_registration::updateRegistrationFile(Document(), steps);
}

HRESULT CvksDidevurRegistrar::HasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) {
    MutexHolder hold(RegistrarLock());
    // mergeSection widened the section name to pass it through the virtual operation; the INI
    // documents are keyed by narrow text, so it is narrowed again.
    const zq::vyn::NarrowString name(section);
    return vks_registration::hasDDChanged(Document().handle(), product, name.c_str(), changed);
}

HRESULT CvksDidevurRegistrar::RemoveDeletedComponents() {
    MutexHolder hold(RegistrarLock());
    RegistrarSteps steps(*this, Document());
    return vks_registration::removeDeletedComponents(Document().handle(), steps);
}

void CvksDidevurRegistrar::RemoveComponentsIfFileDoesNotExist(
    char* name, char* productPath, zq::vyn::Vector<zq::vyn::WideString>& removal, int first,
    int last) {
    MutexHolder hold(RegistrarLock());
    if (vks_registration::productFileExists(productPath)) return;
    // The removal reaches the file only with the next write that something
    // else asks for.
    Document().keepHeldImage();
    vks_registration::removeComponentsOfDeletedProduct(Document().handle(), name, productPath,
                                                       removal, first, last);
}

// Clears the flags in the document first, writes the file once, then clears the copies in the
// registered components. With one dictionary at 23 and another at 0, the first one's change alone
// causes the write, and both component records end at 0.
HRESULT CvksDidevurRegistrar::ResetDDUpdatedFlags() {
    return vksGuarded([&]() -> HRESULT {
        MutexHolder hold(RegistrarLock());
        // With no flag changed, the file is not written and the component records are not visited.
        if (!vks_registration::resetFragmentFlags(Document().handle())) return S_OK;
        WriteRegistrationFile();
        ForEachComponent([](CvksComponent& component) {
            if (component.type == vksDataDictionary) component.detail.dictionary.fragmentRegistered = 0;
        });
        return S_OK;
    });
}
