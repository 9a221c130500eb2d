// Texts the module hands out: taken into a std::u16string and freed at once.
#ifndef VKS_TESTS_API_OWNED_TEXT_H
#define VKS_TESTS_API_OWNED_TEXT_H

#include <gtest/gtest.h>

#include <string>

#include "vksutils/vksutils.h"

namespace vks_test {

// The text, freed with vksFree; a null text fails the test and reads as
// "<null>".
inline std::u16string takeText(WCHAR* text) {
    EXPECT_NE(text, nullptr);
    if (text == nullptr) return u"<null>";
    std::u16string copy(text);
    vksFree(text);
    return copy;
}

}  // namespace vks_test

#endif  // VKS_TESTS_API_OWNED_TEXT_H
