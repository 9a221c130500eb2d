#include "registration/product_files.h"

#include "foundation/osdep/path.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::WideString;

std::vector<ProductFile> findProductFiles(const WideString& directory) {
    const WideString merged = directory + k_RegistrationFileNameWide;
    std::vector<ProductFile> products;
    for (const WideString& listed : path::findFiles(directory + k_ProductFilePattern)) {
        WideString full = path::isAbsolute(listed) ? listed : directory + listed;
        if (full == merged) continue;
        const zq::vyn::osdep::Timestamp128 lastWrite = path::lastWriteTime(full);
        products.push_back(ProductFile{full, lastWrite});
    }
    return products;
}

}  // namespace vks_registration
