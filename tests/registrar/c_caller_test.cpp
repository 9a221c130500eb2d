// The registrar as a caller written in C sees it.

#include <gtest/gtest.h>

#include "registrar/c_registrar_caller.h"

namespace {

TEST(CCaller, RegistersLooksUpEnumeratesAndReleasesThroughTheFunctionTables) {
    EXPECT_EQ(vksCCallerRoundTrip(), 0);
}

}  // namespace
