// vksLoadDataDictionaries and vksLoadDataDictionaries2: every registered data
// dictionary is loaded as a module and let go again; one that does not load
// is reported and changes nothing else.

#include <gtest/gtest.h>

#include "registrar_client.h"
#include "vksutils/vksutils.h"

namespace {

TEST(LoadDataDictionaries2, WithoutRegistrarAnswersEPointer) {
    EXPECT_EQ(vksLoadDataDictionaries2(nullptr), E_POINTER);
}

}  // namespace
