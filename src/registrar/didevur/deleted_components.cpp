// Dropping the components of product files that have disappeared.  A
// component stays registered as long as the product file that brought it
// exists; when it is gone, its section, its "ZULComponents" entry, the
// product's stamp and the contents entries that tie them together are
// removed from the document.  The document alone changes: the next write of
// the file records it.

#include <string.h>

#include "foundation/osdep/path.h"
#include "registrar/didevur/contents_walk.h"
#include "registrar/didevur/product_merge.h"
#include "registrar/didevur/registration_layout.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::NarrowString;
using zq::vyn::WideString;

// A path that is not absolute cannot be asked about (the path layer refuses
// it); its components stay, since nothing says the product is gone.
bool productFileExists(const char* productPath) {
    try {
        return path::isFile(WideString(productPath));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return true;
    }
}

namespace {

// The product file's name: the text after the last "\", or when there is
// none after the last "/", or the whole path.
const char* productFileName(const char* productPath) {
    const char* backslash = strrchr(productPath, '\\');
    if (backslash != nullptr) return backslash + 1;
    const char* slash = strrchr(productPath, '/');
    return slash != nullptr ? slash + 1 : productPath;
}

}  // namespace

void collectContentsKeys(IniHandle* registration, int32_t first, int32_t last,
                         KeyList& removal) {
    for (int32_t position = first; position <= last; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(registration, k_ContentsSection, position, &key) == 1) {
            removal.push_back(WideString(key));
        }
    }
}

void removeContentsKeys(IniHandle* registration, const KeyList& removal) {
    for (const WideString& key : removal) {
        const NarrowString narrow(key);
        IniRemoveEntry(registration, k_ContentsSection, narrow.c_str());
    }
}

void removeComponentsIfFileDoesNotExist(IniHandle* registration, const char* name,
                                        const char* productPath, KeyList& removal,
                                        int32_t first, int32_t last) {
    if (productFileExists(productPath)) return;
    removeComponentsOfDeletedProduct(registration, name, productPath, removal, first, last);
}

void removeComponentsOfDeletedProduct(IniHandle* registration, const char* name,
                                      const char* productPath, KeyList& removal,
                                      int32_t first, int32_t last) {
    IniRemoveSection(registration, name);
    IniRemoveEntry(registration, k_ComponentsSection, name);
    IniRemoveEntry(registration, k_RegistrationSection, productFileName(productPath));
    IniRemoveEntry(registration, k_RegistrationSection, productPath);
    collectContentsKeys(registration, first, last, removal);
}

HRESULT removeDeletedComponents(IniHandle* registration, RegistrationSteps& steps) {
    KeyList removal;
    for (ContentsEntry& entry : walkContents(registration)) {
        steps.removeComponentsIfFileDoesNotExist(entry.name, entry.path, removal, entry.first,
                                                 entry.last);
    }
    removeContentsKeys(registration, removal);
    return S_OK;
}

}  // namespace vks_registration
