// Client kinds and attribute storage kinds as text.  Unknown text never fails:
// it reads as the kind 0 (an unknown client, dynamic storage).

#include "foundation/text_match.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

using zq::vyn::textMatches;

namespace {

// Each pair of functions converts between a number and its name: parsing compares the whole text
// with the accepted words through textMatches, ignoring ASCII case, and formatting picks one of
// the constant texts below. Those texts have static storage, so callers must not release them,
// unlike the allocated results of the number and GUID conversions.
const WCHAR k_ClientUnknown[] = u"Unknown";
const WCHAR k_ClientProgrammatic[] = u"Programmatic";
const WCHAR k_ClientSpecification[] = u"Specification";

const WCHAR k_StorageDynamic[] = u"dynamic";
const WCHAR k_StorageStatic[] = u"static";

constexpr int32_t k_Programmatic = 1;
constexpr int32_t k_Specification = 2;
constexpr int32_t k_Dynamic = 0;
constexpr int32_t k_Static = 1;

}  // namespace

extern "C" int32_t vksClientFromString(const WCHAR* text) {
    return vksGuardedValue<int32_t>(0, [&]() -> int32_t {
        // Two words lead to each known kind, so a round trip can change the text: "zul" reads as
        // 1, which vksClientToString writes as "Programmatic".
        if (textMatches(text, "zul") || textMatches(text, "programmatic")) return k_Programmatic;
        if (textMatches(text, "spec") || textMatches(text, "specification")) return k_Specification;
        return 0;
    });
}

extern "C" const WCHAR* vksClientToString(int32_t client) {
    return vksGuardedValue<const WCHAR*>(k_ClientUnknown, [&]() -> const WCHAR* {
        switch (client) {
            case k_Programmatic:
                return k_ClientProgrammatic;
            case k_Specification:
                return k_ClientSpecification;
            default:
                return k_ClientUnknown;
        }
    });
}

extern "C" int32_t vksAttributeStorageFromString(const WCHAR* text) {
    return vksGuardedValue<int32_t>(k_Dynamic, [&]() -> int32_t {
        if (textMatches(text, "dynamic")) return k_Dynamic;
        if (textMatches(text, "static")) return k_Static;
        return k_Dynamic;
    });
}

extern "C" const WCHAR* vksAttributeStorageToString(int32_t storage) {
    return vksGuardedValue<const WCHAR*>(k_StorageDynamic, [&]() -> const WCHAR* {
        // Only 1 gives "static"; 0 and an out-of-range number such as 7 both give "dynamic".
        return storage == k_Static ? k_StorageStatic : k_StorageDynamic;
    });
}
