// Indexing experts by their binding classes, and finding them by class.
//
// The binding classes of a component file are read once, for the first
// expert of that file, as the "BINDING_CLASSES" values of every section that
// names the file, joined with ":".  A file whose text cannot be read is
// asked again for its next expert, since nothing is cached for it.

#include <stdint.h>

#include "registrar/didevur/linux_registrar.h"
#include "vksutils/vksutils.h"

namespace {

constexpr char k_GroupSeparator[] = ":";
constexpr WCHAR k_BindingClassesKeyWide[] = u"BINDING_CLASSES";

// The text of one file's binding classes is read into this many bytes.
constexpr int32_t k_BindingClassesTextLimit = 1024;

}  // namespace

HRESULT CvksLinuxRegistrar::PopulateBindingClasses(_vksComponent2* record) {
    if (record == nullptr || record->fileName == nullptr) return E_FAIL;
    BindingClassIndexes& classes = BindingClasses();
    const zq::vyn::WideString fileName(record->fileName);
    HRESULT result = S_OK;
    BindingClassCache::iterator table = classes.cache.find(fileName);
    if (table == classes.cache.end()) {
        char* text = nullptr;
        result = vksGetStringResource(k_GroupSeparator, record->fileName, k_BindingClassesKeyWide,
                                      &text, k_BindingClassesTextLimit);
        if (FAILED(result) || text == nullptr || text[0] == '\0') {
            vksFree(text);
            return E_FAIL;
        }
        BindingClassTable read;
        try {
            parseBindingClasses(text, read);
        } catch (...) {
            vksFree(text);
            throw;
        }
        vksFree(text);
        table = classes.cache.emplace(fileName, read).first;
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
