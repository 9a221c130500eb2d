// What the path, binary-file and shared-library tests share: case-sensitive
// views of the foundation's strings (whose own == ignores the case of
// letters) and replacing one of the platform's file calls
// (support/file_call_faults.h).
#ifndef VKS_TESTS_FOUNDATION_PATH_TEST_SUPPORT_H
#define VKS_TESTS_FOUNDATION_PATH_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "support/file_call_faults.h"

namespace vks_test {

inline std::u16string units(const zq::vyn::WideString& s) {
    return std::u16string(s.c_str(), s.size());
}

inline std::vector<std::u16string> units(const zq::vyn::Vector<zq::vyn::WideString>& list) {
    std::vector<std::u16string> out;
    for (const zq::vyn::WideString& s : list) out.push_back(units(s));
    return out;
}

}  // namespace vks_test

#endif  // VKS_TESTS_FOUNDATION_PATH_TEST_SUPPORT_H
