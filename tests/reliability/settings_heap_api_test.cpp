// The settings functions with each allocation refused once, through the
// module's allocation seam, which also reaches the module heap that hands
// the texts out.  A call that meets the refusal answers E_OUTOFMEMORY (or
// E_FAIL where a save or a lock failed) with the caller's variables left
// alone, or runs through as usual; every lock is given back (the next call
// never hangs); no temporary file is left; and the server's identity, once
// made, never changes.  Leaks are the asan leg's to find.

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/allocation_fault.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;

WCHAR k_Untouched[] = u"untouched";

struct Call {
    const char* name;
    std::function<HRESULT()> run;
    // Whether the caller's variables are as they should be after a failure.
    std::function<bool(HRESULT)> untouched;
};

// Refuses the k-th allocation of call, for k = 1, 2, ... until it runs
// through; answers the number of allocation points.
uint32_t exhaust(const Call& call) {
    for (uint32_t k = 1;; ++k) {
        HRESULT result;
        bool struck;
        alarm(60);  // a lock left taken would hang the next call
        {
            AllocationFault fault(k);
            result = call.run();
            struck = fault.struck();
        }
        alarm(0);
        if (!struck) {
            EXPECT_TRUE(SUCCEEDED(result)) << call.name << ": 0x" << std::hex << result;
            return k - 1;
        }
        EXPECT_TRUE(result == E_OUTOFMEMORY || result == E_FAIL || SUCCEEDED(result))
            << call.name << ", allocation " << k << ": 0x" << std::hex << result;
        if (FAILED(result)) {
            EXPECT_TRUE(call.untouched(result))
                << call.name << ", allocation " << k << ": 0x" << std::hex << result;
        }
    }
}

TEST(SettingsOnAnExhaustedHeap, EachAllocationRefusedOnce) {
    vks_test::TempRoot root;
    std::filesystem::copy_file(VKS_ZQRPCS_PATH, root.hostPath("/c/zq-rt/system/zqrpcs.out"));
    root.writeFile("/c/zq-rt/system/zul.ini",
                   "[STORAGE]\nBootstrapEndpoint3 = 1\nEventNameAppend3 = _x\n");
    root.writeFile("/c/zq-rt/system/Demo.ini", "[STORAGE]\nClientObjectCacheLimit = 9\n");
    root.writeFile("/c/zq-rt/system/vksjar.ini", "[OfflineStorageSection]\nNextEndpt = 61950\n");
    // The local configuration URL reads "zul.ini" of the working directory,
    // and creates it when it is missing: that must be the test's root.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.hostRoot().c_str()), 0);
    struct Back {
        const char* to;
        ~Back() { EXPECT_EQ(chdir(to), 0); }
    } back{previous};
    GUID identity = {};
    ASSERT_EQ(vksGetServerIdentity(&identity), S_OK);

    WCHAR* text = k_Untouched;
    WCHAR* other = k_Untouched;
    int32_t number = -7;
    auto textsUntouched = [&](HRESULT) { return text == k_Untouched && other == k_Untouched; };
    auto nothingToTouch = [](HRESULT) { return true; };
    auto release = [&] {
        if (text != k_Untouched && text != nullptr) vksFree(text);
        if (other != k_Untouched && other != nullptr) vksFree(other);
        text = other = k_Untouched;
        number = -7;
    };
    GUID again = {};
    const Call calls[] = {
        {"vksGetServerSettings",
         [&] {
             release();
             return vksGetServerSettings(3, &number, &text, nullptr, nullptr, nullptr, nullptr,
                                         &other, &number, nullptr, nullptr, 0, nullptr);
         },
         [&](HRESULT result) { return textsUntouched(result) && number == -7; }},
        {"vksGetClientSettings of an offline storage",
         [&] {
             release();
             return vksGetClientSettings(3, 0, 1, u"Demo", &text, nullptr, &other, nullptr,
                                         nullptr);
         },
         // An endpoint the jar could not record is handed out to nobody.
         textsUntouched},
        {"vksGetClientCacheSettings",
         [&] {
             release();
             return vksGetClientCacheSettings(&number, nullptr, nullptr, nullptr, 1, u"Demo");
         },
         [&](HRESULT) { return number == -7; }},
        {"vksGetLocalConfigurationURL",
         [&] {
             release();
             return vksGetLocalConfigurationURL(&text);
         },
         textsUntouched},
        {"vksIsOfflineStorage",
         [&] {
             release();
             return vksIsOfflineStorage(u"db VKSOFFLINESTORAGE=Demo:more", &number, &text);
         },
         // A name that could not be copied is null, never part of a text,
         // and the flag then says no offline storage.
         [&](HRESULT) { return text == nullptr && number == 0; }},
        {"vksSetServerCookie", [&] { return vksSetServerCookie(5); }, nothingToTouch},
        {"vksAddSvrProcessIDToJar", [&] { return vksAddSvrProcessIDToJar(u"Server", 3); },
         nothingToTouch},
        {"vksGetServerIdentity", [&] { return vksGetServerIdentity(&again); }, nothingToTouch},
    };
    for (const Call& call : calls) {
        const uint32_t points = exhaust(call);
        printf("%s: %u allocation points\n", call.name, points);
        GUID now = {};
        ASSERT_EQ(vksGetServerIdentity(&now), S_OK) << call.name;
        EXPECT_EQ(memcmp(&now, &identity, sizeof now), 0) << call.name << " changed the identity";
    }
    release();
    int32_t cookie = 0;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &cookie, nullptr, nullptr, 0, nullptr),
              S_OK);
    EXPECT_EQ(cookie, 5);
    EXPECT_TRUE(root.temporaryFiles().empty());
}

}  // namespace
