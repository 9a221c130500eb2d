// The completion of a component's "FileName" during the merge: a product
// file may name a component file bare ("dict"), with an extension
// ("expert.vke") or as a path ("/opt/x/expert"); the registration file
// always records a full path with an extension.

#include <string.h>

#include "foundation/osdep/path.h"
#include "registration/product_merge.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::NarrowString;
using zq::vyn::WideString;

void completeFileName(const char* directory, const char* value, bool dictionary, char* out,
                      uint32_t size) {
    if (size == 0) return;
    WideString completed(value);
    WideString leaf = path::fileName(completed);
    if (leaf.find(u'.') == WideString::npos) {
        leaf += WideString(dictionary ? k_DictionaryExtension : k_ExpertExtension);
        completed = path::join(path::parent(completed), leaf);
    }
    if (completed.find(u'/') == WideString::npos && completed.find(u'\\') == WideString::npos) {
        completed = WideString(directory) + completed;
    }
    const NarrowString narrow(completed);
    snprintf(out, size, "%s", narrow.c_str());
}

}  // namespace vks_registration
