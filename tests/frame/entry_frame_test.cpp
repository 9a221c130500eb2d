// The catch-all frame turns every exception into the function's answer.

#include "frame/entry_frame.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(EntryFrame, TurnsExceptionsIntoResults) {
    EXPECT_EQ(vksGuarded([] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(vksGuarded([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(vksGuarded([]() -> HRESULT { throw std::runtime_error("x"); }), E_FAIL);
    EXPECT_EQ(vksGuarded([]() -> HRESULT { throw 7; }), E_FAIL);

    const char16_t* none = nullptr;
    EXPECT_EQ(vksGuardedValue(none, []() -> const char16_t* { throw std::bad_alloc(); }), nullptr);
    EXPECT_EQ(vksGuardedValue(-1, [] { return 5; }), 5);
    EXPECT_EQ(vksGuardedValue(-1, []() -> int { throw std::logic_error("x"); }), -1);
}

}  // namespace
