// The two default configuration files of the store.

#include "foundation/text_match.h"
#include "vksutils/vksutils.h"

namespace {

constexpr const char* k_DefaultStorageFileNames[] = {"config.vks", "config3.vks"};

}  // namespace

// The file name is the text after the last "/" (the whole path when it has
// none), as path::fileName takes it; a null path counts as a default
// storage.  Nothing is allocated, so the answer cannot fail.
extern "C" int32_t vksIsDefaultStorage(const WCHAR* storageName) {
    if (storageName == nullptr) return 1;
    const WCHAR* fileName = storageName;
    for (const WCHAR* p = storageName; *p != 0; ++p) {
        if (*p == u'/') fileName = p + 1;
    }
    for (const char* name : k_DefaultStorageFileNames) {
        if (zq::vyn::textMatches(fileName, name)) return 1;
    }
    return 0;
}
