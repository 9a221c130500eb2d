// Booleans as text.  Only the words of assent read as true; everything else,
// the text "1" included, reads as false.

#include "foundation/text_match.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

using zq::vyn::textMatches;

namespace {

const WCHAR k_True[] = u"True";
const WCHAR k_False[] = u"False";

const char* const k_TrueWords[] = {"true", "t", "yes", "y"};

}  // namespace

extern "C" int32_t vksBoolFromString(const WCHAR* text) {
    return vksGuardedValue<int32_t>(0, [&]() -> int32_t {
        for (const char* word : k_TrueWords) {
            if (textMatches(text, word)) return 1;
        }
        return 0;
    });
}

extern "C" const WCHAR* vksBoolToString(int32_t value) {
    return vksGuardedValue<const WCHAR*>(
        k_False, [&]() -> const WCHAR* { return value != 0 ? k_True : k_False; });
}
