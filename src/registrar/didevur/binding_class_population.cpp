// Indexing experts by their binding classes, and finding them by class.
//
// The binding classes of a component file are read once, for the first
// expert of that file, as the "BINDING_CLASSES" values of every section that
// names the file, joined with ":".  A file whose text cannot be read is
// asked again for its next expert, since nothing is cached for it.
//
// The values come from the document the registrar holds, through the index
// of its component files, so that a construction pays for each file only
// what that file's sections cost.  A file of the previous installation is
// described by that installation's registration file, which is asked afresh.

#include <string.h>

#include <memory>

#include "foundation/osdep/text_conversion.h"
#include "registrar/didevur/linux_registrar.h"
#include "registrar/didevur/registration_layout.h"
#include "registrar/didevur/string_resource_collector.h"
#include "vksutils/vksutils.h"

namespace {

constexpr char k_GroupSeparator[] = ":";
constexpr WCHAR k_BindingClassesKeyWide[] = u"BINDING_CLASSES";

// The text of one file's binding classes is read into this many bytes.
constexpr int32_t k_BindingClassesTextLimit = 1024;

// The binding-classes text of a file of the previous installation, from its
// own registration file; empty when there is none.
std::string previousInstallationText(const WCHAR* fileName) {
    char* text = nullptr;
    const HRESULT result = vksGetStringResource(k_GroupSeparator, fileName,
                                                k_BindingClassesKeyWide, &text,
                                                k_BindingClassesTextLimit);
    std::string copy;
    if (SUCCEEDED(result) && text != nullptr) {
        try {
            copy = text;
        } catch (...) {
            vksFree(text);
            throw;
        }
    }
    vksFree(text);
    return copy;
}

}  // namespace

std::string CvksLinuxRegistrar::BindingClassesText(const WCHAR* fileName) {
    const std::unique_ptr<char[]> narrow(
        zq::vyn::osdep::WideToAnsi(fileName, zq::vyn::osdep::k_DefaultLocale));
    if (strstr(narrow.get(), vks_registration::k_PreviousInstallationMarker) != nullptr) {
        return previousInstallationText(fileName);
    }
    vks_registration::CollectedText collected(k_BindingClassesTextLimit);
    ComponentFiles().collect(k_GroupSeparator, narrow.get(), k_BindingClassesKey, collected);
    return collected.text();
}

HRESULT CvksLinuxRegistrar::PopulateBindingClasses(_vksComponent2* record) {
    if (record == nullptr || record->fileName == nullptr) return E_FAIL;
    BindingClassIndexes& classes = BindingClasses();
    const zq::vyn::WideString fileName(record->fileName);
    HRESULT result = S_OK;
    BindingClassCache::iterator table = classes.cache.find(fileName);
    if (table == classes.cache.end()) {
        const std::string text = BindingClassesText(record->fileName);
        if (text.empty()) return E_FAIL;
        BindingClassTable read;
        parseBindingClasses(text.c_str(), read);
        table = classes.cache.emplace(fileName, std::move(read)).first;
    }
    if (record->type == vksResourceExpert) {
        indexBindingClasses(table->second, record->identifier, classes.resourceExperts);
    } else if (record->type == vksObjectExpert) {
        indexBindingClasses(table->second, record->identifier, classes.objectExperts);
    }
    return result;
}

HRESULT CvksDidevurRegistrar::GetComponentsForBindingClass(_vksComponentType type,
                                                           GUID bindingClass, ULONG* count,
                                                           GUID** identifiers) {
    if (count == nullptr || identifiers == nullptr) return E_POINTER;
    *count = 0;
    *identifiers = nullptr;
    const BindingClassIndexes& classes = BindingClasses();
    if (type == vksResourceExpert) {
        return copyComponentsForBindingClass(classes.resourceExperts, bindingClass, count,
                                             identifiers);
    }
    if (type == vksObjectExpert) {
        return copyComponentsForBindingClass(classes.objectExperts, bindingClass, count,
                                             identifiers);
    }
    return VKS_E_UNSUPPORTED_COMPONENT_TYPE;
}
