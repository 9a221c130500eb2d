// vksGetNamedRegistrar and vksGetNamedRegistrar2: the default storage has the
// shared registrar, every other storage none.

#include <gtest/gtest.h>

#include "registrar_client.h"
#include "registrar_scenario.h"

namespace {

class NamedRegistrar : public vks_test::RegistrarScenario {
protected:
    // Hands over a reference that the caller must release. A failed call is recorded but does not
    // stop the test, so the result may then be null.
    IvksRegistrar* shared() {
        IvksRegistrar* registrar = nullptr;
        EXPECT_EQ(vksGetRegistrar(&registrar), S_OK);
        return registrar;
    }
};

TEST_F(NamedRegistrar, ANullNameIsTheDefaultStorage) {
    IvksRegistrar* registrar = nullptr;
    ASSERT_EQ(vksGetNamedRegistrar(nullptr, &registrar), S_OK);
    IvksRegistrar* again = nullptr;
    // The last argument is an address that cannot be read, so the call has to succeed without
    // following it.
    ASSERT_EQ(vksGetNamedRegistrar2(nullptr, &again, reinterpret_cast<void*>(1)), S_OK);
    IvksRegistrar* expected = shared();
    EXPECT_EQ(registrar, expected);
    EXPECT_EQ(again, expected);
    // The three calls above took one reference each and this AddRef takes a fourth; the fifth is
    // held outside the test. The loop gives back only the test's four.
    EXPECT_EQ(clientAddRef(expected), 5u);
    for (int i = 0; i < 4; ++i) clientRelease(expected);
}

TEST_F(NamedRegistrar, AnyOtherStorageHasNone) {
    for (const char16_t* name :
         {u"/c/zq-rt/system/other.vks", u"myconfig3.vks", u"config3.vks.old", u""}) {
        // Preset to a recognizable address, which shows that a refused call leaves the output
        // untouched instead of setting it to null.
        IvksRegistrar* registrar = reinterpret_cast<IvksRegistrar*>(this);
        EXPECT_EQ(vksGetNamedRegistrar(name, &registrar), E_FAIL);
        EXPECT_EQ(registrar, reinterpret_cast<IvksRegistrar*>(this));
    }
    // Nothing was made on the way.
    EXPECT_FALSE(m_root.exists(vks_test::systemPath("vks.vkr")));
}

TEST_F(NamedRegistrar, ANullOutputIsRefused) {
    EXPECT_EQ(vksGetNamedRegistrar(nullptr, nullptr), E_POINTER);
    // A valid storage name does not help: the missing output is refused before any registration
    // file is made.
    EXPECT_EQ(vksGetNamedRegistrar2(u"config3.vks", nullptr, nullptr), E_POINTER);
    EXPECT_FALSE(m_root.exists(vks_test::systemPath("vks.vkr")));
}

TEST_F(NamedRegistrar, TheDefaultStorageFilesHaveTheSharedRegistrar) {
    IvksRegistrar* expected = shared();
    // Only the last part of the path counts, and without regard to case: /a/b/Config.vks matches
    // although its folder is not the system folder.
    for (const char16_t* name :
         {u"config3.vks", u"CONFIG.VKS", u"/c/zq-rt/system/config3.vks", u"/a/b/Config.vks"}) {
        IvksRegistrar* registrar = nullptr;
        EXPECT_EQ(vksGetNamedRegistrar(name, &registrar), S_OK);
        EXPECT_EQ(registrar, expected);
        if (registrar != nullptr) clientRelease(registrar);
    }
    clientRelease(expected);
}

}  // namespace
