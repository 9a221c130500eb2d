#include "registration/deleted_components.h"

#include <string.h>

#include "foundation/osdep/path.h"
#include "registration/contents_walk.h"
#include "registration/product_files.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::WideString;

namespace {

// A path that is not absolute cannot be asked about (the path layer refuses
// it); its components stay, since nothing says the product is gone.  The
// listing of a merge that is running answers for the paths it covers.
bool productFileExists(const RegistrationDocument& document, const char* productPath) {
    bool listed = false;
    const ProductListing* listing = document.productListing();
    if (listing != nullptr && listing->answers(productPath, listed)) return listed;
    try {
        return path::isFile(WideString(productPath));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return true;
    }
}

// The product file's name: the text after the last "\", or when there is
// none after the last "/", or the whole path.
const char* productFileName(const char* productPath) {
    const char* backslash = strrchr(productPath, '\\');
    if (backslash != nullptr) return backslash + 1;
    const char* slash = strrchr(productPath, '/');
    return slash != nullptr ? slash + 1 : productPath;
}

void removeComponentsOfDeletedProduct(IniHandle* registration, const char* name,
                                      const char* productPath, KeyList& removal, int32_t first,
                                      int32_t last) {
    IniRemoveSection(registration, name);
    IniRemoveEntry(registration, k_ComponentsSection, name);
    IniRemoveEntry(registration, k_RegistrationSection, productFileName(productPath));
    IniRemoveEntry(registration, k_RegistrationSection, productPath);
    IniRemoveEntry(registration, k_DigestSection, productPath);
    collectContentsKeys(registration, first, last, removal);
}

}  // namespace

void removeComponentsIfFileDoesNotExist(RegistrationDocument& document, const char* name,
                                        const char* productPath, KeyList& removal, int32_t first,
                                        int32_t last) {
    if (productFileExists(document, productPath)) return;
    removeComponentsOfDeletedProduct(document.handle(), name, productPath, removal, first, last);
}

HRESULT removeDeletedComponents(IniHandle* registration, RegistrationSteps& steps) {
    KeyList removal;
    ContentsEntries(registration).forEach([&](char* name, char* path, int32_t first, int32_t last) {
        steps.removeComponentsIfFileDoesNotExist(name, path, removal, first, last);
    });
    removeContentsKeys(registration, removal);
    // An uninstall reaches the disk with the merge: were the removal left to
    // the next write that something else asks for, every reader of the file
    // would go on seeing the product's components.
    if (!removal.empty()) steps.writeRegistrationFile();
    return S_OK;
}

}  // namespace vks_registration
