// What the storage service reads when it starts: defaults of absent keys,
// the index-3 rule, stored values and their buffers, the named settings
// file, and the cookie of its last run in the jar.

#include <gtest/gtest.h>

#include <string>

#include "api/heap_ledger.h"
#include "settings_test_support.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;
using vks_test::take;

// Every output of vksGetServerSettings, starting as values no call gives.
struct ServerOutputs {
    int32_t remoteEnabled = -7;
    WCHAR* bootstrap = k_UntouchedText;
    WCHAR* remoteProtocol = k_UntouchedText;
    WCHAR* remoteEndpoint = k_UntouchedText;
    WCHAR* remoteEventPort = k_UntouchedText;
    WCHAR* localProtocol = k_UntouchedText;
    WCHAR* localEndpoint = k_UntouchedText;
    int32_t lastCookie = -7;
    WCHAR* suffix = k_UntouchedText;
    int32_t backupFrequency = -7;

    // Asks for every output at once, so a text or endpoint absent for the index shows up in the
    // result. The defaults, 0 and null, select zul.ini. Texts from an earlier call must first be
    // taken with texts(), or their pointers are overwritten and leak.
    HRESULT get(int32_t index, int32_t namedFile = 0, const WCHAR* name = nullptr) {
        return vksGetServerSettings(index, &remoteEnabled, &bootstrap, &remoteProtocol,
                                    &remoteEndpoint, &remoteEventPort, &localProtocol,
                                    &localEndpoint, &lastCookie, &suffix, &backupFrequency,
                                    namedFile, name);
    }

    // The texts, freed; an output left alone reads "untouched".
    struct Texts {
        std::u16string bootstrap, remoteProtocol, remoteEndpoint, remoteEventPort, localProtocol,
            localEndpoint, suffix;
    };
    // Tells an output left alone by its pointer, not its content, so the static sentinel is never
    // passed to vksFree. The variable goes back to the sentinel after the free, which keeps a
    // second texts() from freeing the same block and lets the object serve another get().
    static std::u16string own(WCHAR*& text) {
        if (text == k_UntouchedText) return u"untouched";
        std::u16string copy = take(text);
        text = k_UntouchedText;
        return copy;
    }
    // Frees all seven texts as a side effect, so heap counts are meaningful only after it. Some
    // tests call it just for that and drop the result.
    Texts texts() {
        return Texts{own(bootstrap),       own(remoteProtocol), own(remoteEndpoint),
                     own(remoteEventPort), own(localProtocol),  own(localEndpoint),
                     own(suffix)};
    }
};

class ServerSettings : public vks_test::SettingsFiles {};

TEST_F(ServerSettings, WithoutASettingsFileIndexThreeTakesEveryDefault) {
    ServerOutputs out;
    EXPECT_EQ(out.get(3), S_OK);
    EXPECT_EQ(out.remoteEnabled, 1);
    EXPECT_EQ(out.backupFrequency, 86400);
    EXPECT_EQ(out.lastCookie, 0);
    const ServerOutputs::Texts t = out.texts();
    EXPECT_EQ(t.suffix, u"");
    EXPECT_EQ(t.bootstrap, u"62602");
    EXPECT_EQ(t.remoteProtocol, u"ncacn_ip_tcp");
    EXPECT_EQ(t.remoteEndpoint, u"51700");
    EXPECT_EQ(t.remoteEventPort, u"57616");
    EXPECT_EQ(t.localProtocol, u"ncalrpc");
    EXPECT_EQ(t.localEndpoint, u"61900");
    // The settings file is created empty and never written; the jar gets the
    // default cookie.
    EXPECT_EQ(read(k_ZulIni), "");
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 0\n");
    // The seven texts were freed by texts() above, so a block still alive here would be one the
    // call kept for itself.
    EXPECT_EQ(vks_test::liveHeapBlocks(), 0u);
}

TEST_F(ServerSettings, OtherIndexesFailForEachAbsentEndpointAndLeaveItAlone) {
    ServerOutputs out;
    // This failure is not all-or-nothing: the numbers and the suffix are still handed out beside
    // E_FAIL, unlike a refused file name or an exhausted heap, where the outputs stay untouched.
    EXPECT_EQ(out.get(2), E_FAIL);
    EXPECT_EQ(out.remoteEnabled, 1);
    EXPECT_EQ(out.backupFrequency, 86400);
    EXPECT_EQ(out.lastCookie, 0);
    const ServerOutputs::Texts t = out.texts();
    // An absent suffix is no failure for any index tried here; it reads as empty, which is why it
    // is kept out of the loop below.
    EXPECT_EQ(t.suffix, u"");
    for (const std::u16string* text : {&t.bootstrap, &t.remoteProtocol, &t.remoteEndpoint,
                                       &t.remoteEventPort, &t.localProtocol, &t.localEndpoint}) {
        EXPECT_EQ(*text, u"untouched");
    }

    // One endpoint present: that output is produced, the others still fail.
    write(k_ZulIni, "[STORAGE]\nBootstrapEndpoint2 = 1234\n");
    // The same object can be used again because texts() has put the sentinels back.
    EXPECT_EQ(out.get(2), E_FAIL);
    const ServerOutputs::Texts u = out.texts();
    EXPECT_EQ(u.bootstrap, u"1234");
    EXPECT_EQ(u.localEndpoint, u"untouched");
}

TEST_F(ServerSettings, ReadsTheStoredValuesOfTheIndex) {
    // The index is appended to the key as signed decimal text, so -4 reads "BootstrapEndpoint-4".
    // MaxBackupFrequency carries no index. The last key belongs to index 3 and must not be picked
    // up, and the quotes around the suffix are not part of its value.
    write(k_ZulIni,
          "[STORAGE]\n"
          "BootstrapEndpoint-4 = b\n"
          "EventNameAppend-4 = \"_quoted suffix\"\n"
          "LocalServerEndpoint-4 = le\n"
          "LocalServerProtocol-4 = lp\n"
          "MaxBackupFrequency = 600\n"
          "RemoteEventPort-4 = rp\n"
          "RemoteServerEnabled-4 = 0\n"
          "RemoteServerEndpoint-4 = re\n"
          "RemoteServerProtocol-4 = rpr\n"
          "RemoteServerProtocol3 = other index\n");
    ServerOutputs out;
    // An index other than 3 succeeds here because none of the six texts without a default is
    // absent.
    EXPECT_EQ(out.get(-4), S_OK);
    EXPECT_EQ(out.remoteEnabled, 0);
    EXPECT_EQ(out.backupFrequency, 600);
    const ServerOutputs::Texts t = out.texts();
    EXPECT_EQ(t.suffix, u"_quoted suffix");
    EXPECT_EQ(t.bootstrap, u"b");
    EXPECT_EQ(t.remoteProtocol, u"rpr");
    EXPECT_EQ(t.remoteEndpoint, u"re");
    EXPECT_EQ(t.remoteEventPort, u"rp");
    EXPECT_EQ(t.localProtocol, u"lp");
    EXPECT_EQ(t.localEndpoint, u"le");
}

TEST_F(ServerSettings, RemoteEnabledIsWhetherTheNumberIsNonzero) {
    // Leading digits decide: "7abc" reads as 7 and gives 1, while "0x10" stops at the x and gives
    // 0. A number too large for 32 bits still counts as nonzero.
    const struct {
        std::string value;
        int32_t expected;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"17", 1},
        {"-1", 1},
        {"+0", 0},
        {"0x10", 0},
        {"abc", 0},
        {"7abc", 1},
        {"", 0},
        {"99999999999", 1},
        // Read into 30 bytes: the padding is cut, and what is left reads as 0.
        {std::string(40, '0') + "1", 0},
    };
    for (const auto& c : cases) {
        write(k_ZulIni, "[STORAGE]\nRemoteServerEnabled3 = " + c.value + "\n");
        int32_t enabled = -7;
        // Null outputs are skipped, so this asks for the one number only.
        EXPECT_EQ(vksGetServerSettings(3, &enabled, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, 0, nullptr),
                  S_OK);
        EXPECT_EQ(enabled, c.expected) << "\"" << c.value << "\"";
    }
}

TEST_F(ServerSettings, BackupFrequencyIsReadAsA32BitNumber) {
    // Text after the digits is ignored, and a number out of range is held at the nearest 32-bit
    // limit instead of wrapping. The lowest value is written as a subtraction because 2147483648
    // does not fit an int.
    const struct {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"3600", 3600},
        {"-5", -5},
        {"12 hours", 12},
        {"hourly", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        write(k_ZulIni, std::string("[STORAGE]\nMaxBackupFrequency = ") + c.value + "\n");
        int32_t frequency = -7;
        // Index 1 has no endpoints stored, yet the call succeeds: an absent endpoint fails the
        // call only when its output is asked for.
        EXPECT_EQ(vksGetServerSettings(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, &frequency, 0, nullptr),
                  S_OK);
        EXPECT_EQ(frequency, c.expected) << c.value;
    }
}

TEST_F(ServerSettings, LongValuesAreCutToTheirBuffers) {
    const std::string longEndpoint(200, 'e');
    const std::string longSuffix(400, 's');
    write(k_ZulIni, "[STORAGE]\nBootstrapEndpoint3 = " + longEndpoint +
                        "\nEventNameAppend3 = " + longSuffix + "\n");
    ServerOutputs out;
    // Cutting is silent: 200 units come back as 63 and 400 as 255, with S_OK and no sign that
    // anything was lost.
    EXPECT_EQ(out.get(3), S_OK);
    const ServerOutputs::Texts t = out.texts();
    EXPECT_EQ(t.bootstrap, std::u16string(63, u'e'));
    EXPECT_EQ(t.suffix, std::u16string(255, u's'));
}

TEST_F(ServerSettings, ANamedFileIsReadInsteadOfZulIni) {
    write(k_ZulIni, "[STORAGE]\nBootstrapEndpoint3 = zul\n");
    write("/c/zq-rt/system/Demo.ini", "[STORAGE]\nBootstrapEndpoint3 = demo\n");
    // The name counts only together with a nonzero flag, and the flag without a name falls back to
    // zul.ini.
    const struct {
        int32_t namedFile;
        const WCHAR* name;
        const char16_t* expected;
    } cases[] = {
        {1, u"Demo", u"demo"},
        {0, u"Demo", u"zul"},
        {1, nullptr, u"zul"},
    };
    for (const auto& c : cases) {
        WCHAR* bootstrap = nullptr;
        EXPECT_EQ(vksGetServerSettings(3, nullptr, &bootstrap, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, c.namedFile, c.name),
                  S_OK);
        EXPECT_EQ(take(bootstrap), std::u16string(c.expected));
    }
    // A named file that is missing is created empty and read as such.
    WCHAR* bootstrap = nullptr;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, &bootstrap, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, 1, u"Fresh"),
              S_OK);
    // The default, not "zul", shows that a key absent from the named file is not looked up in
    // zul.ini.
    EXPECT_EQ(take(bootstrap), u"62602");
    EXPECT_EQ(read("/c/zq-rt/system/Fresh.ini"), "");
}

TEST_F(ServerSettings, TheCookieComesFromTheJar) {
    EXPECT_EQ(vksSetServerCookie(-5), S_OK);
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = -5\n");
    ServerOutputs out;
    EXPECT_EQ(out.get(3), S_OK);
    EXPECT_EQ(out.lastCookie, -5);
    // Called only to free the texts of this run.
    out.texts();

    write(k_Jar, "[CookieSection]\nLastServerCookie = 99999999999\n");
    int32_t cookie = 0;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &cookie, nullptr, nullptr, 0, nullptr),
              S_OK);
    // A stored cookie beyond 32 bits is held at the limit, as the backup frequency is.
    EXPECT_EQ(cookie, 2147483647);

    // A cookie is stored beside what the jar holds already.
    write(k_Jar, "[OfflineStorageSection]\nNextEndpt = 61905\n");
    EXPECT_EQ(vksSetServerCookie(2147483647), S_OK);
    // The whole jar is compared, so the new section's place ahead of the existing one is part of
    // what is expected.
    EXPECT_EQ(read(k_Jar),
              "[CookieSection]\nLastServerCookie = 2147483647\n"
              "[OfflineStorageSection]\nNextEndpt = 61905\n");
}

TEST_F(ServerSettings, WithoutOutputsNothingButTheSettingsFileIsTouched) {
    // Index 2 would fail for its absent endpoints if they were asked for. With no cookie output
    // the jar is not opened either, so its default cookie is never written.
    EXPECT_EQ(vksGetServerSettings(2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, 0, nullptr),
              S_OK);
    EXPECT_EQ(systemFiles(), std::vector<std::string>{"zul.ini"});
}

TEST_F(ServerSettings, RefusedFileNamesCreateNothing) {
    // The last two would meet the jar's lock name, which ignores dots and case: "VKS.JAR" becomes
    // "vksjar".
    for (const WCHAR* name : {u"", u"../zul", u"sub/x", u"a\\b", u"..", u"vksjar", u"VKS.JAR"}) {
        ServerOutputs out;
        // Index 3 has a default for each endpoint, so the refusal can only come from the name. It
        // comes before any output is written.
        EXPECT_EQ(out.get(3, 1, name), E_INVALIDARG);
        EXPECT_EQ(out.remoteEnabled, -7);
        EXPECT_EQ(out.lastCookie, -7);
        EXPECT_EQ(out.backupFrequency, -7);
        EXPECT_EQ(out.texts().bootstrap, u"untouched");
    }
    EXPECT_EQ(systemFiles(), std::vector<std::string>{});
    // This is where "../zul" would land, one level above the directory that systemFiles() lists.
    EXPECT_FALSE(exists("/c/zq-rt/zul.ini"));
}

TEST_F(ServerSettings, AnExhaustedHeapHandsOutNothing) {
    write(k_ZulIni, "[STORAGE]\nBootstrapEndpoint3 = 1\n");
    ServerOutputs probe;
    // The first run creates the jar with its default cookie, so the runs below all start from the
    // same files.
    ASSERT_EQ(probe.get(3), S_OK);
    probe.texts();
    // Makes the n-th allocation of the call fail, for n from 1 upwards, until n lies past the last
    // one and the call succeeds. The ASSERT on the result ends the test on any other answer, so
    // the loop cannot run on with it.
    for (uint32_t n = 1;; ++n) {
        ServerOutputs out;
        vks_test::failHeapAllocation(n);
        const HRESULT result = out.get(3);
        // Switched off before the checks, which allocate strings of their own.
        vks_test::failHeapAllocation(0);
        if (result == S_OK) {
            EXPECT_EQ(out.texts().localEndpoint, u"61900");
            // Seven texts need at least seven allocations, so n from 1 to 7 must each have failed
            // and the first success comes at 8 or later.
            EXPECT_GE(n, 8u) << "seven texts are handed out";
            break;
        }
        ASSERT_EQ(result, E_OUTOFMEMORY) << n;
        EXPECT_EQ(out.remoteEnabled, -7);
        EXPECT_EQ(out.lastCookie, -7);
        // Even if the failure hits a late allocation, texts already built must not be handed out:
        // the outputs are set only once nothing more can fail.
        const ServerOutputs::Texts t = out.texts();
        EXPECT_EQ(t.bootstrap, u"untouched");
        EXPECT_EQ(t.suffix, u"untouched");
        // The sentinels checked above mean the caller got nothing to free, so blocks made before
        // the n-th must have been released by the failed call itself.
        EXPECT_EQ(vks_test::liveHeapBlocks(), 0u) << n;
    }
    EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
}

}  // namespace
