// What clients read: endpoints and protocols, remote or local, the local
// endpoints of named offline storages from the jar, the cache settings and
// the local configuration URL.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "api/heap_ledger.h"
#include "settings_test_support.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;
using vks_test::take;

struct ClientOutputs {
    WCHAR* bootstrap = k_UntouchedText;
    WCHAR* protocol = k_UntouchedText;
    WCHAR* endpoint = k_UntouchedText;
    WCHAR* eventPort = k_UntouchedText;
    WCHAR* suffix = k_UntouchedText;

    HRESULT get(int32_t index, int32_t remote, int32_t namedFile = 0,
                const WCHAR* storage = nullptr) {
        return vksGetClientSettings(index, remote, namedFile, storage, &bootstrap, &protocol,
                                    &endpoint, &eventPort, &suffix);
    }
    static std::u16string own(WCHAR*& text) {
        if (text == k_UntouchedText) return u"untouched";
        std::u16string copy = take(text);
        text = k_UntouchedText;
        return copy;
    }
    // bootstrap|protocol|endpoint|event port|suffix
    std::u16string all() {
        return own(bootstrap) + u"|" + own(protocol) + u"|" + own(endpoint) + u"|" +
               own(eventPort) + u"|" + own(suffix);
    }
};

// The local endpoint of a named offline storage, alone.
std::u16string offlineEndpoint(const WCHAR* storage, HRESULT expected = S_OK) {
    WCHAR* endpoint = k_UntouchedText;
    EXPECT_EQ(vksGetClientSettings(3, 0, 1, storage, nullptr, nullptr, &endpoint, nullptr, nullptr),
              expected);
    if (endpoint == k_UntouchedText) return u"untouched";
    return take(endpoint);
}

class ClientSettings : public vks_test::SettingsFiles {};

TEST_F(ClientSettings, RemoteAndLocalDefaultsOfIndexThree) {
    ClientOutputs out;
    EXPECT_EQ(out.get(3, 1), S_OK);
    EXPECT_EQ(out.all(), u"62602|ncacn_ip_tcp|51700|57616|");
    EXPECT_EQ(out.get(3, 0), S_OK);
    EXPECT_EQ(out.all(), u"62602|ncalrpc|61900|untouched|");
    // Nothing but the empty settings file: no jar for an unnamed storage.
    EXPECT_EQ(systemFiles(), std::vector<std::string>{"zul.ini"});
    EXPECT_EQ(vks_test::liveHeapBlocks(), 0u);
}

TEST_F(ClientSettings, OtherIndexesFailForAbsentKeysAndReadStoredOnes) {
    ClientOutputs out;
    EXPECT_EQ(out.get(7, 1), E_FAIL);
    EXPECT_EQ(out.all(), u"untouched|untouched|untouched|untouched|");

    write(k_ZulIni,
          "[STORAGE]\nEventNameAppend7 = _7\nLocalServerProtocol7 = lp\n"
          "RemoteEventPort7 = 1\nRemoteServerEndpoint7 = 2\nRemoteServerProtocol7 = 3\n");
    EXPECT_EQ(out.get(7, 1), E_FAIL);
    EXPECT_EQ(out.all(), u"untouched|3|2|1|_7");
    EXPECT_EQ(out.get(7, 0), E_FAIL);
    EXPECT_EQ(out.all(), u"untouched|lp|untouched|untouched|_7");
}

TEST_F(ClientSettings, OfflineStoragesGetTheNextEndpointOfTheJar) {
    EXPECT_EQ(offlineEndpoint(u"Demo"), u"61901");
    EXPECT_EQ(read(k_Jar), "[OfflineStorageSection]\nNextEndpt = 61902\n");
    // Not recorded under the name: every call allocates the next number.
    EXPECT_EQ(offlineEndpoint(u"Demo"), u"61902");
    EXPECT_EQ(offlineEndpoint(u"Other"), u"61903");
    EXPECT_EQ(read(k_Jar), "[OfflineStorageSection]\nNextEndpt = 61904\n");
    // Each storage's settings file is created on the way.
    EXPECT_TRUE(exists("/c/zq-rt/system/Demo.ini"));
    EXPECT_TRUE(exists("/c/zq-rt/system/Other.ini"));
}

// A counter outside 61901 to 62100, which only a damaged jar holds, starts
// again at 61901 as the wrap does: no number outside the range is handed
// out, and the counter is back in the range at once.
TEST_F(ClientSettings, TheEndpointWrapsFromTheLastNumberToTheFirst) {
    const struct {
        const char* stored;
        const char16_t* handedOut;
        const char* next;
    } cases[] = {
        {"61901", u"61901", "61902"},
        {"62099", u"62099", "62100"},
        {"62100", u"62100", "61901"},
        {"62101", u"61901", "61902"},
        {"61900", u"61901", "61902"},
        {"0", u"61901", "61902"},
        {"2147483647", u"61901", "61902"},
        {"99999999999", u"61901", "61902"},
        {"-2147483648", u"61901", "61902"},
        {"-3", u"61901", "61902"},
        {"garbage", u"61901", "61902"},
        {"", u"61901", "61902"},
        // The number atoi reads, whatever follows it.
        {"61950abc", u"61950", "61951"},
        {"\t61950", u"61950", "61951"},
    };
    for (const auto& c : cases) {
        write(k_Jar, std::string("[OfflineStorageSection]\nNextEndpt = ") + c.stored + "\n");
        EXPECT_EQ(offlineEndpoint(u"Demo"), std::u16string(c.handedOut)) << c.stored;
        EXPECT_EQ(read(k_Jar), std::string("[OfflineStorageSection]\nNextEndpt = ") + c.next + "\n")
            << c.stored;
    }
    // From a damaged counter on, no two storages share an endpoint.
    write(k_Jar, "[OfflineStorageSection]\nNextEndpt = -2147483648\n");
    EXPECT_EQ(offlineEndpoint(u"One"), u"61901");
    EXPECT_EQ(offlineEndpoint(u"Two"), u"61902");
}

// The counter's own key is no storage name where the name becomes a key of
// the jar: it would be answered the counter's value, which the next new
// storage gets as well.  Keys are case-sensitive, so only that exact text
// is refused, before any file is opened.
TEST_F(ClientSettings, TheCounterKeyIsNoOfflineStorageName) {
    const std::string jar = "[OfflineStorageSection]\nNextEndpt = 61950\n";
    write(k_Jar, jar);
    ClientOutputs out;
    EXPECT_EQ(out.get(3, 0, 1, u"NextEndpt"), E_INVALIDARG);
    EXPECT_EQ(out.all(), u"untouched|untouched|untouched|untouched|untouched");
    EXPECT_EQ(offlineEndpoint(u"NextEndpt", E_INVALIDARG), u"untouched");
    EXPECT_EQ(read(k_Jar), jar);
    EXPECT_EQ(systemFiles(), std::vector<std::string>{"vksjar.ini"});

    // Where the jar is not asked, the name is a settings file like any other.
    EXPECT_EQ(out.get(3, 1, 1, u"NextEndpt"), S_OK);
    EXPECT_EQ(out.all(), u"62602|ncacn_ip_tcp|51700|57616|");
    // Other cases of the letters are other keys.
    EXPECT_EQ(offlineEndpoint(u"nextendpt"), u"61950");
    EXPECT_EQ(offlineEndpoint(u"NEXTENDPT"), u"61951");
    EXPECT_EQ(read(k_Jar), "[OfflineStorageSection]\nNextEndpt = 61952\n");
}

// A storage whose name the jar cannot hold as a key (white space, a header,
// a piece of a continuation run) could never be given an entry, so each
// call would hand it a new endpoint: it is refused before anything is
// opened, and the counter stays where it was.
TEST_F(ClientSettings, NamesTheJarCannotReadBackAreNoOfflineStorageNames) {
    const std::string jar = "[OfflineStorageSection]\nNextEndpt = 61950\n";
    write(k_Jar, jar);
    const WCHAR* const names[] = {u"my storage", u"tab\tname", u"DemoLine0001", u"AssemblyLine_HMI",
                                  u"[Demo]"};
    for (const WCHAR* name : names) {
        ClientOutputs out;
        EXPECT_EQ(out.get(3, 0, 1, name), E_INVALIDARG);
        EXPECT_EQ(out.all(), u"untouched|untouched|untouched|untouched|untouched");
        EXPECT_EQ(offlineEndpoint(name, E_INVALIDARG), u"untouched");
    }
    EXPECT_EQ(read(k_Jar), jar);
    EXPECT_EQ(systemFiles(), std::vector<std::string>{"vksjar.ini"});
    // A remote client does not ask the jar: the name picks a file only.
    for (const WCHAR* name : names) {
        ClientOutputs out;
        EXPECT_EQ(out.get(3, 1, 1, name), S_OK);
        EXPECT_EQ(out.all(), u"62602|ncacn_ip_tcp|51700|57616|");
    }
    EXPECT_EQ(read(k_Jar), jar);
}

TEST_F(ClientSettings, AStorageWithAnEntryKeepsItsEndpoint) {
    const std::string jar =
        "[CookieSection]\nLastServerCookie = 3\n"
        "[OfflineStorageSection]\nDemo = 62050\nNextEndpt = 61950\n";
    write(k_Jar, jar);
    ClientOutputs out;
    EXPECT_EQ(out.get(3, 0, 1, u"Demo"), S_OK);
    EXPECT_EQ(out.all(), u"62602|ncalrpc|62050|untouched|");
    EXPECT_EQ(read(k_Jar), jar);
    // The named settings file is the storage's, and its endpoint key is not
    // used for a named storage.
    write("/c/zq-rt/system/Demo.ini",
          "[STORAGE]\nLocalServerEndpoint3 = 1\nLocalServerProtocol3 = p\n");
    EXPECT_EQ(out.get(3, 0, 1, u"Demo"), S_OK);
    EXPECT_EQ(out.all(), u"62602|p|62050|untouched|");
    // A remote client of a named storage takes nothing from the jar.
    EXPECT_EQ(out.get(3, 1, 1, u"Demo"), S_OK);
    EXPECT_EQ(out.all(), u"62602|ncacn_ip_tcp|51700|57616|");
    EXPECT_EQ(read(k_Jar), jar);
}

TEST_F(ClientSettings, NoEndpointIsAllocatedWhenNoneIsAsked) {
    ClientOutputs out;
    EXPECT_EQ(vksGetClientSettings(3, 0, 1, u"Demo", &out.bootstrap, &out.protocol, nullptr,
                                   nullptr, nullptr),
              S_OK);
    EXPECT_EQ(out.all(), u"62602|ncalrpc|untouched|untouched|untouched");
    EXPECT_FALSE(exists(k_Jar));
}

TEST_F(ClientSettings, RefusedStorageNamesCreateNothing) {
    for (const WCHAR* name : {u"", u"../Demo", u"a/b", u"a\\b", u"x..y", u"vksjar", u"Vks.Jar"}) {
        ClientOutputs out;
        EXPECT_EQ(out.get(3, 0, 1, name), E_INVALIDARG);
        EXPECT_EQ(out.all(), u"untouched|untouched|untouched|untouched|untouched");
        int32_t limit = -7;
        EXPECT_EQ(vksGetClientCacheSettings(&limit, nullptr, nullptr, nullptr, 1, name),
                  E_INVALIDARG);
        EXPECT_EQ(limit, -7);
    }
    EXPECT_EQ(systemFiles(), std::vector<std::string>{});
}

TEST_F(ClientSettings, AnExhaustedHeapHandsOutNothing) {
    ClientOutputs probe;
    ASSERT_EQ(probe.get(3, 0, 1, u"Demo"), S_OK);
    probe.all();
    for (uint32_t n = 1; n < 64; ++n) {
        ClientOutputs out;
        vks_test::failHeapAllocation(n);
        const HRESULT result = out.get(3, 0, 1, u"Demo");
        vks_test::failHeapAllocation(0);
        if (result == S_OK) {
            out.all();
            break;
        }
        ASSERT_EQ(result, E_OUTOFMEMORY) << n;
        EXPECT_EQ(out.all(), u"untouched|untouched|untouched|untouched|untouched");
        EXPECT_EQ(vks_test::liveHeapBlocks(), 0u) << n;
    }
    EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
}

TEST_F(ClientSettings, CacheSettingsHaveDefaultsAndReadUnsignedNumbers) {
    int32_t values[4] = {-7, -7, -7, -7};
    EXPECT_EQ(vksGetClientCacheSettings(&values[0], &values[1], &values[2], &values[3], 0, nullptr),
              S_OK);
    EXPECT_EQ(values[0], 50000);
    EXPECT_EQ(values[1], 20);
    EXPECT_EQ(values[2], 33554432);
    EXPECT_EQ(values[3], 50);

    write("/c/zq-rt/system/Demo.ini",
          "[STORAGE]\nClientBufferCacheFlushPercentage = 75%\n"
          "ClientBufferCacheLimit = 4294967295\nClientObjectCacheFlushPercentage = lots\n"
          "ClientObjectCacheLimit = 99999999999\n");
    EXPECT_EQ(vksGetClientCacheSettings(&values[0], &values[1], &values[2], &values[3], 1, u"Demo"),
              S_OK);
    EXPECT_EQ(values[0], -1) << "saturated at 4294967295, handed out as its bit pattern";
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], -1);
    EXPECT_EQ(values[3], 75);

    // Only the outputs asked for are produced.
    int32_t limit = -7;
    EXPECT_EQ(vksGetClientCacheSettings(nullptr, nullptr, &limit, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(limit, 33554432);
}

// The URL is read from "zul.ini" in the calling task's working directory.
class LocalConfigurationUrl : public vks_test::SettingsFiles {
protected:
    LocalConfigurationUrl() {
        char* previous = getcwd(nullptr, 0);
        m_previous = previous ? previous : "/";
        free(previous);
        EXPECT_EQ(chdir(m_root.hostRoot().c_str()), 0);
    }
    ~LocalConfigurationUrl() override { EXPECT_EQ(chdir(m_previous.c_str()), 0); }
    void writeHere(const std::string& text) { write("/zul.ini", text); }
    std::string m_previous;
};

std::u16string localUrl() {
    WCHAR* url = k_UntouchedText;
    EXPECT_EQ(vksGetLocalConfigurationURL(&url), S_OK);
    return url == k_UntouchedText ? u"untouched" : take(url);
}

TEST_F(LocalConfigurationUrl, DefaultsToTheDefaultLocalEndpointAndNeverChanges) {
    EXPECT_EQ(localUrl(), u"127.0.0.1:61900");
    writeHere("[STORAGE]\nLocalServerEndpoint3 = 5555\n");
    EXPECT_EQ(localUrl(), u"127.0.0.1:61900");
    EXPECT_EQ(vksGetLocalConfigurationURL(nullptr), E_FAIL);
}

TEST_F(LocalConfigurationUrl, TakesTheLocalEndpointOfIndexThree) {
    writeHere("[STORAGE]\nLocalServerEndpoint1 = 1111\nLocalServerEndpoint3 = 5555\n");
    // The system directory's zul.ini is not the one read.
    write(k_ZulIni, "[STORAGE]\nLocalServerEndpoint3 = 7777\n");
    EXPECT_EQ(localUrl(), u"127.0.0.1:5555");
    writeHere("[STORAGE]\nLocalServerEndpoint3 = 6666\n");
    EXPECT_EQ(localUrl(), u"127.0.0.1:5555");
}

// A file edited on a PC: the URL ends with the endpoint, not with its line's
// carriage return.
TEST_F(LocalConfigurationUrl, ReadsAFileWithCrLfLineEnds) {
    writeHere("[STORAGE]\r\nLocalServerEndpoint3 = 61977\r\n");
    EXPECT_EQ(localUrl(), u"127.0.0.1:61977");
}

// zul.ini as a link to nothing is not made through the link, and no URL is
// built from it.
TEST_F(LocalConfigurationUrl, ALinkToNothingIsNotFollowed) {
    const std::string link = m_root.hostPath("/zul.ini");
    const std::string target = m_root.hostPath("/elsewhere.ini");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    WCHAR* url = k_UntouchedText;
    EXPECT_EQ(vksGetLocalConfigurationURL(&url), VKS_E_INI_LOAD_FAILED);
    EXPECT_EQ(url, k_UntouchedText);
    EXPECT_EQ(access(target.c_str(), F_OK), -1);
    ASSERT_EQ(unlink(link.c_str()), 0);
    EXPECT_EQ(localUrl(), u"127.0.0.1:61900");
}

TEST_F(LocalConfigurationUrl, AnExhaustedHeapLeavesThePointerAlone) {
    writeHere("[STORAGE]\nLocalServerEndpoint3 = 4444\n");
    vks_test::failHeapAllocation(1);
    WCHAR* url = k_UntouchedText;
    EXPECT_EQ(vksGetLocalConfigurationURL(&url), E_OUTOFMEMORY);
    vks_test::failHeapAllocation(0);
    EXPECT_EQ(url, k_UntouchedText);
    EXPECT_EQ(localUrl(), u"127.0.0.1:4444");
}

}  // namespace
