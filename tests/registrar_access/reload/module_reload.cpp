// Loading and unloading libvksutils.so in a loop, with a registrar made in
// each load.  The program does not link the module, so that each dlclose
// really unloads it.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "module_reload_client.h"
#include "support/temp_root.h"

namespace {

constexpr int k_Rounds = 25;

// The registrar of each load: the module never destroys it, so unloading
// the module leaves it behind, as designed.  Kept here, the blocks stay
// reachable and the leak check of the sanitizer leg sees only what else a
// load might leave behind.
IvksRegistrar* s_leftBehind[k_Rounds];

TEST(ModuleReload, EachLoadMakesItsOwnRegistrarAndUnloadingNeverCrashes) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/a.vkr",
                   "[ZULComponents]\nobjx=objx\n[objx]\n"
                   "Identifier={E0000001-0000-0000-0000-000000000000}\nFileName=x.vke\n"
                   "BINDING_CLASSES={E0000001-0000-0000-0000-000000000000}:1:"
                   "{B0000001-0000-0000-0000-000000000000}\n");
    char error[512] = "";
    EXPECT_EQ(reloadModule(VKS_LIBRARY_PATH, k_Rounds, s_leftBehind, error, sizeof error), k_Rounds)
        << error;
    const std::set<IvksRegistrar*> distinct(s_leftBehind, s_leftBehind + k_Rounds);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(k_Rounds));
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

}  // namespace
