// A settings call that fails hands out nothing: every variable the caller
// passed holds afterwards what it held before, whether the call failed on a
// file it could not load or on a save it could not make.  A new server
// identity or offline endpoint that the jar does not remember is nobody's.

#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <functional>
#include <string>

#include "settings_test_support.h"
#include "support/file_call_faults.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;

constexpr GUID k_UntouchedGuid = {0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};

// The caller's variables: every text, number and GUID a call may hand out.
struct Outputs {
    WCHAR* texts[5] = {k_UntouchedText, k_UntouchedText, k_UntouchedText, k_UntouchedText,
                       k_UntouchedText};
    int32_t numbers[4] = {-7, -7, -7, -7};
    GUID identity = k_UntouchedGuid;

    bool untouched() const {
        for (WCHAR* text : texts) {
            if (text != k_UntouchedText) return false;
        }
        for (int32_t number : numbers) {
            if (number != -7) return false;
        }
        return memcmp(&identity, &k_UntouchedGuid, sizeof identity) == 0;
    }
};

enum class Fault { SaveRefused, JarNotLoadable, SettingsNotLoadable };

class FailedCalls : public vks_test::SettingsFiles {
protected:
    void inject(Fault fault) {
        switch (fault) {
            case Fault::SaveRefused:
                vks_test::replaceSyscall("rename", vks_test::refusedRename<EROFS>);
                break;
            case Fault::JarNotLoadable:
                std::filesystem::create_directory(m_root.hostPath(k_Jar));
                break;
            case Fault::SettingsNotLoadable:
                std::filesystem::create_directory(m_root.hostPath(k_ZulIni));
                break;
        }
    }
};

TEST_F(FailedCalls, LeaveTheCallersVariablesAsTheyWere) {
    using Call = std::function<HRESULT(Outputs&)>;
    const Call identity = [](Outputs& o) { return vksGetServerIdentity(&o.identity); };
    const Call offlineClient = [](Outputs& o) {
        return vksGetClientSettings(3, 0, 1, u"Demo", &o.texts[0], &o.texts[1], &o.texts[2],
                                    &o.texts[3], &o.texts[4]);
    };
    const Call server = [](Outputs& o) {
        return vksGetServerSettings(3, &o.numbers[0], &o.texts[0], &o.texts[1], &o.texts[2],
                                    &o.texts[3], &o.texts[4], nullptr, &o.numbers[1], nullptr,
                                    &o.numbers[2], 0, nullptr);
    };
    const Call cache = [](Outputs& o) {
        return vksGetClientCacheSettings(&o.numbers[0], &o.numbers[1], &o.numbers[2], &o.numbers[3],
                                         0, nullptr);
    };
    const struct {
        const char* what;
        Fault fault;
        const Call& call;
    } cases[] = {
        {"a new identity that cannot be saved", Fault::SaveRefused, identity},
        {"a new offline endpoint that cannot be saved", Fault::SaveRefused, offlineClient},
        {"the identity from a jar that cannot be loaded", Fault::JarNotLoadable, identity},
        {"server settings with the cookie of a jar that cannot be loaded", Fault::JarNotLoadable,
         server},
        {"an offline endpoint from a jar that cannot be loaded", Fault::JarNotLoadable,
         offlineClient},
        {"server settings of a file that cannot be loaded", Fault::SettingsNotLoadable, server},
        {"cache settings of a file that cannot be loaded", Fault::SettingsNotLoadable, cache},
    };
    for (const auto& c : cases) {
        inject(c.fault);
        // Each call twice: a failure must not differ from the one before.
        for (int round = 0; round < 2; ++round) {
            Outputs outputs;
            EXPECT_TRUE(FAILED(c.call(outputs))) << c.what;
            EXPECT_TRUE(outputs.untouched()) << c.what << ", round " << round;
        }
        zqrtResetSyscalls();
        std::filesystem::remove_all(m_root.hostPath(k_Jar));
        std::filesystem::remove_all(m_root.hostPath(k_ZulIni));
    }
}

}  // namespace
