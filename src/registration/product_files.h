// The product registration files a merge takes: the "*.vkr" files of the
// registration file's directory, the registration file itself excepted,
// with their modification times read before any of them is merged.  The
// merge and the command-line tool's report of it list them alike.
//
// The listing is also the answer to whether a product file still exists,
// for every path it covers: a moment after the directory was read, asking
// the file system again for each component would tell nothing new.  A path
// it does not cover (another directory, a name the case-sensitive pattern
// does not take, such as "x.VKR") is asked about as before.
#ifndef VKSUTILS_REGISTRATION_PRODUCT_FILES_H
#define VKSUTILS_REGISTRATION_PRODUCT_FILES_H

#include <string>
#include <utility>
#include <vector>

#include "foundation/osdep/timestamp128.h"
#include "foundation/string_base.h"

namespace vks_registration {

struct ProductFile {
    zq::vyn::WideString path;
    zq::vyn::osdep::Timestamp128 lastWrite;
};

// One listing of a directory's product files, each stat'ed once.
class ProductListing {
public:
    // directory: a path of the board that ends with "/".  Raises
    // std::bad_alloc.
    explicit ProductListing(const zq::vyn::WideString& directory);

    // The product files, in the order the directory gives them.
    const std::vector<ProductFile>& products() const { return m_products; }
    std::vector<ProductFile>& products() { return m_products; }

    // Whether the listing answers for productPath (8-bit text); when it
    // does, exists tells whether the path named a regular file.  It answers
    // for a file of the listed directory whose name the pattern takes, once
    // the directory was read to its end.
    bool answers(const char* productPath, bool& exists) const;

private:
    std::vector<ProductFile> m_products;
    // The directory as the listed paths begin with it; empty when the
    // listing answers for nothing.
    std::string m_prefix;
    // The names listed, sorted, each with whether it is a regular file.
    std::vector<std::pair<std::string, bool>> m_names;
};

// The product files of directory (a path of the board that ends with "/"),
// in the order the directory gives them.  Raises std::bad_alloc.
std::vector<ProductFile> findProductFiles(const zq::vyn::WideString& directory);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_PRODUCT_FILES_H
