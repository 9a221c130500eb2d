/*
 * Lists a directory by wildcard, narrows the matches to the INI writer's own names and deletes
 * them one by one, so that one failed removal does not stop the rest.
 */
#include "registrar/didevur/stale_temporaries.h"

#include "foundation/osdep/path.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::WideString;

namespace {

constexpr char16_t k_TemporaryPattern[] = u"ini$$*.TMP";
constexpr uint32_t k_PrefixLength = 5;  // "ini$$"
constexpr uint32_t k_SuffixLength = 4;  // ".TMP"
constexpr uint32_t k_MostDigits = 3;    // names 0 to 999

// Exactly the writer's names: the prefix, one to three digits, the suffix.
bool isWriterTemporary(const WideString& name) {
    // Must come before the unsigned subtraction, which would wrap for a shorter name; "ini$$.TMP",
    // 9 units long, ends here for want of a digit.
    if (name.size() <= k_PrefixLength + k_SuffixLength) return false;
    const uint32_t digits = name.size() - k_PrefixLength - k_SuffixLength;
    if (digits > k_MostDigits) return false;
    for (uint32_t i = 0; i < digits; ++i) {
        const char16_t unit = name[k_PrefixLength + i];
        if (unit < u'0' || unit > u'9') return false;
    }
    return true;
}

}  // namespace

void removeStaleTemporaries(const WideString& directory) {
    if (!path::isAbsolute(directory)) return;
    for (const WideString& found : path::findFiles(directory + k_TemporaryPattern)) {
        if (!isWriterTemporary(path::fileName(found))) continue;
        try {
            if (path::isFile(found)) path::removeFile(found);
        } catch (const std::bad_alloc&) {
            // Want of memory goes on to the caller and ends the walk.
            throw;
        } catch (...) {
        }
    }
}

}  // namespace vks_registration
