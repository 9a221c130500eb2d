// The module loader, reached as the module reaches it: by name, through the
// system symbol table.

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_root.h"
#include "zqrt/zqrt_sym.h"

namespace {

// Loads and frees a sample module through functions looked up by name, and checks what the symbol
// table shows in between. SetUp fetches both functions and copies the built module to this target
// path under a temporary root, so each test starts with a file ready to load. answerIsFound then
// tells whether the module's function is visible, and calls it if so.
const char* k_modulePath = "/c/zq-rt/system/sample.out";

class ModuleLoader : public ::testing::Test {
protected:
    void SetUp() override {
        char* value = nullptr;
        ASSERT_EQ(symFindByName(sysSymTbl, "VxLoadLibraryFromPath", &value, nullptr), OK);
        // The table hands out each symbol's address as a char pointer, so it must be cast to the
        // matching function type before the call.
        m_load = reinterpret_cast<zqrtLoadLibraryFunc>(value);
        ASSERT_EQ(symFindByName(sysSymTbl, "VxFreeLibrary", &value, nullptr), OK);
        m_free = reinterpret_cast<zqrtFreeLibraryFunc>(value);
        std::filesystem::copy_file(ZQRT_SAMPLE_MODULE, m_root.hostPath(k_modulePath));
    }

    // Leaves the answer untouched when the symbol is missing; otherwise it runs the module's code,
    // which proves the address usable.
    static bool answerIsFound(int* answer) {
        char* value = nullptr;
        SYM_TYPE type = 0;
        if (symFindByName(sysSymTbl, "zqrtSampleModuleAnswer", &value, &type) != OK) {
            return false;
        }
        EXPECT_EQ(type, SYM_GLOBAL | SYM_TEXT);
        *answer = reinterpret_cast<int (*)(void)>(value)();
        return true;
    }

    vks_test::TempRoot m_root;
    zqrtLoadLibraryFunc m_load = nullptr;
    zqrtFreeLibraryFunc m_free = nullptr;
};

TEST_F(ModuleLoader, LoadedModulesFunctionsAreFoundGloballyUntilFreed) {
    int answer = 0;
    // Makes sure the symbol is not there beforehand, or finding it later would prove nothing.
    ASSERT_FALSE(answerIsFound(&answer));
    const intptr_t handle = m_load(k_modulePath, 0);
    ASSERT_NE(handle, 0) << zqrtLoaderError();
    ASSERT_TRUE(answerIsFound(&answer));
    EXPECT_EQ(answer, 42);

    // Each load needs its own free; the last one unloads.
    EXPECT_EQ(m_load(k_modulePath, 0), handle);
    // Two loads gave the same handle, so the first free leaves the symbol visible and the second
    // removes it. A third finds the handle no longer known.
    EXPECT_EQ(m_free(handle, 0), OK);
    EXPECT_TRUE(answerIsFound(&answer));
    EXPECT_EQ(m_free(handle, 0), OK);
    EXPECT_FALSE(answerIsFound(&answer));
    errno = 0;
    EXPECT_EQ(m_free(handle, 0), ERROR);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(ModuleLoader, AnswersZeroForWhatDoesNotLoad) {
    // This file exists, so its error has to be about its content and not about a missing path.
    m_root.writeFile("/c/zq-rt/system/junk.out", "not a module\n");
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"/c/zq-rt/system/missing.out", ENOENT},
        {"/c/zq-rt/system/junk.out", ENOEXEC},
        {"/c/zq-rt/system/", ENOEXEC},
        // Taken against the working directory, never searched for along the
        // host's library path (where this one would be found).
        {"libc.so.6", ENOENT},
        {"", EINVAL},
        {nullptr, EINVAL},
    };
    for (const Case& c : cases) {
        // A null pointer must not be streamed as a string.
        const char* shown = c.path ? c.path : "(null)";
        errno = 0;
        EXPECT_EQ(m_load(c.path, 0), 0) << shown;
        EXPECT_EQ(errno, c.error) << shown;
        EXPECT_STRNE(zqrtLoaderError(), "") << shown;
    }
}

TEST_F(ModuleLoader, FreeRefusesWhatNoLoadAnswered) {
    int local = 0;
    // Besides zero, tries a real address that no load returned, so being non-zero is not enough to
    // pass as a handle.
    for (intptr_t handle : {intptr_t{0}, reinterpret_cast<intptr_t>(&local)}) {
        errno = 0;
        EXPECT_EQ(m_free(handle, 0), ERROR);
        EXPECT_EQ(errno, EINVAL);
    }
}

}  // namespace
