// The product registration files a merge takes: the "*.vkr" files of the
// registration file's directory, the registration file itself excepted,
// with their modification times read before any of them is merged.  The
// merge and the command-line tool's report of it list them alike.
#ifndef VKSUTILS_REGISTRATION_PRODUCT_FILES_H
#define VKSUTILS_REGISTRATION_PRODUCT_FILES_H

#include <vector>

#include "foundation/osdep/timestamp128.h"
#include "foundation/string_base.h"

namespace vks_registration {

struct ProductFile {
    zq::vyn::WideString path;
    zq::vyn::osdep::Timestamp128 lastWrite;
};

// The product files of directory (a path of the board that ends with "/"),
// in the order the directory gives them.  Raises std::bad_alloc.
std::vector<ProductFile> findProductFiles(const zq::vyn::WideString& directory);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_PRODUCT_FILES_H
