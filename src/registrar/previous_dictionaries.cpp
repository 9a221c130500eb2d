// Listing and removing the dictionaries of a previous installation.

#include "registrar/previous_dictionaries.h"

#include "foundation/exception.h"
#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "frame/wide_result.h"
#include "registration/registration_layout.h"
#include "vksutils/vksutils.h"

namespace path = zq::vyn::osdep::path;
using zq::vyn::WideString;

namespace {

// Makes the folder when it is missing.  A folder that may not be made
// (AccessDenied) is left to the listing, which then finds nothing; false when
// it cannot be made for any other reason, such as a file of that name.
bool ensureFolder() {
    const WideString folder(k_PreviousDictionariesFolder);
    if (path::isDirectory(folder)) return true;
    try {
        path::makeDirectories(folder);
    } catch (const zq::vyn::exception::AccessDenied&) {
    } catch (const zq::vyn::exception::Exception&) {
        return false;
    }
    return true;
}

}  // namespace

HRESULT listPreviousDictionaries(PathList& list) {
    if (!ensureFolder()) return E_FAIL;
    WideString pattern(k_PreviousDictionariesFolder);
    pattern += k_PreviousDictionaryPattern;
    const PathList found = path::findFiles(pattern);
    for (const WideString& dictionary : found) list.push_back(dictionary);
    return list.empty() ? S_FALSE : S_OK;
}

HRESULT handOutPreviousDictionaries(const PathList& list, HRESULT listed, ULONG* count,
                                    WCHAR*** paths) {
    const uint32_t n = list.size();
    *count = n;
    if (n == 0) return listed;
    if (n > 0xFFFFFFFFu / sizeof(WCHAR*)) {
        *count = 0;
        return E_OUTOFMEMORY;
    }
    WCHAR** array = static_cast<WCHAR**>(vksAlloc(n * static_cast<uint32_t>(sizeof(WCHAR*))));
    uint32_t made = 0;
    if (array != nullptr) {
        for (; made < n; ++made) {
            array[made] = zq::vyn::newWideText(list[made].c_str(), list[made].size());
            if (array[made] == nullptr) break;
        }
    }
    if (array == nullptr || made < n) {
        // A caller told E_OUTOFMEMORY must find no count that invites it to
        // read an array it was never given.
        for (uint32_t i = 0; i < made; ++i) vksFree(array[i]);
        vksFree(array);
        *count = 0;
        return E_OUTOFMEMORY;
    }
    *paths = array;
    return listed;
}

HRESULT removePreviousDictionaryFiles(const PathList& list, HRESULT listed) {
    HRESULT result = listed;
    for (const WideString& dictionary : list) {
        try {
            path::removeFile(dictionary);
        } catch (const zq::vyn::osdep::OSException&) {
            result = E_FAIL;
        }
    }
    if (FAILED(result) || list.empty()) return result;
    if (!ensureFolder()) return E_FAIL;
    WideString registration(k_PreviousDictionariesFolder);
    registration += vks_registration::k_RegistrationFileNameWide;
    try {
        path::removeFile(registration);
    } catch (const zq::vyn::osdep::OSException&) {
        // Most often there is none.
    }
    return result;
}
