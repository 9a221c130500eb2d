#include "registration/product_files.h"

#include <string.h>

#include <algorithm>

#include "foundation/osdep/path.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::NarrowString;
using zq::vyn::WideString;

namespace {

// The text a "*.vkr" name ends with.
constexpr char k_ProductFileSuffix[] = ".vkr";
constexpr size_t k_ProductFileSuffixLength = sizeof k_ProductFileSuffix - 1;

// Whether the pattern of the listing takes the name: case-sensitively, as
// the listing matched it.
bool patternTakes(const char* name) {
    const size_t length = strlen(name);
    return length >= k_ProductFileSuffixLength &&
           memcmp(name + length - k_ProductFileSuffixLength, k_ProductFileSuffix,
                  k_ProductFileSuffixLength) == 0;
}

}  // namespace

ProductListing::ProductListing(const WideString& directory) {
    const WideString merged = directory + k_RegistrationFileNameWide;
    const path::FileListing listing = path::listFiles(directory + k_ProductFilePattern);
    // Listed paths begin with the directory as given; a relative one cannot
    // be asked about at all, so the listing answers only for an absolute one.
    const bool answering = listing.complete && path::isAbsolute(directory);
    const NarrowString prefix(directory);
    if (answering) m_prefix.assign(prefix.c_str(), prefix.size());
    for (const path::ListedFile& listed : listing.files) {
        if (answering) {
            const NarrowString text(listed.path);
            m_names.emplace_back(std::string(text.c_str() + prefix.size()), listed.isFile);
        }
        WideString full = path::isAbsolute(listed.path) ? listed.path : directory + listed.path;
        if (full == merged) continue;
        m_products.push_back(ProductFile{full, listed.lastWrite});
    }
    std::sort(m_names.begin(), m_names.end());
}

bool ProductListing::answers(const char* productPath, bool& exists) const {
    if (m_prefix.empty() || strncmp(productPath, m_prefix.c_str(), m_prefix.size()) != 0) {
        return false;
    }
    const char* name = productPath + m_prefix.size();
    if (strchr(name, '/') != nullptr || !patternTakes(name)) return false;
    const auto found =
        std::lower_bound(m_names.begin(), m_names.end(), name,
                         [](const std::pair<std::string, bool>& listed, const char* wanted) {
                             return strcmp(listed.first.c_str(), wanted) < 0;
                         });
    exists = found != m_names.end() && found->first == name && found->second;
    return true;
}

std::vector<ProductFile> findProductFiles(const WideString& directory) {
    return std::move(ProductListing(directory).products());
}

}  // namespace vks_registration
