// Every settings call with the heap running out at each allocation in turn,
// the INI manager's included: the call answers E_OUTOFMEMORY (or succeeds
// when nothing it needed failed), hands out nothing, leaks nothing, and
// gives back every lock it took, so the next call goes through.
//
// This program replaces the global operator new and delete, which the
// module's library then uses as well; an allocation fails only while a
// countdown is armed around one call.  It is a program of its own: nothing
// else in it may allocate while the countdown runs.

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <new>
#include <string>

#include "settings_test_support.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

std::atomic<uint32_t> s_failCountdown{0};
std::atomic<bool> s_failed{false};

// The platform's stand-in plays the real-time system, whose calls take
// nothing from the module's heap; its own allocations are never failed.
bool madeForThePlatform() {
    Dl_info platform;
    if (dladdr(reinterpret_cast<void*>(&zqrtRename), &platform) == 0) return false;
    void* frames[48];
    const int count = backtrace(frames, 48);
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 && info.dli_fbase == platform.dli_fbase) return true;
    }
    return false;
}

void* allocate(size_t size) {
    uint32_t left = s_failCountdown.load();
    if (left != 0 && madeForThePlatform()) left = 0;
    while (left != 0 && !s_failCountdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) {
        s_failed = true;
        throw std::bad_alloc();
    }
    void* block = malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

namespace {

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;

struct Call {
    const char* name;
    bool saves;
    std::function<HRESULT()> run;
    // Whether the caller's variables are still as they were.
    std::function<bool()> untouched;
};

class MemoryExhaustion : public vks_test::SettingsFiles {
protected:
    // Runs the call with the n-th allocation failing, for n = 1, 2, ... until
    // the call needs no more than it was given.
    void exhaust(const Call& call) {
        uint32_t outOfMemory = 0;
        for (uint32_t n = 1; n < 5000; ++n) {
            s_failed = false;
            s_failCountdown = n;
            alarm(60);  // a lock left taken would hang the next call
            const HRESULT result = call.run();
            alarm(0);
            s_failCountdown = 0;
            if (!s_failed) {
                EXPECT_TRUE(SUCCEEDED(result)) << call.name << ": " << result;
                EXPECT_GT(outOfMemory, 0u) << call.name;
                return;
            }
            // A save reports every failure, an exhausted heap included, as
            // E_FAIL, and a call whose result is that of a save passes it on.
            const bool saveFailed = call.saves && result == E_FAIL;
            EXPECT_TRUE(result == E_OUTOFMEMORY || saveFailed || SUCCEEDED(result))
                << call.name << " with allocation " << n << " failing: 0x" << std::hex << result;
            if (result == E_OUTOFMEMORY) {
                ++outOfMemory;
                EXPECT_TRUE(call.untouched()) << call.name << " with allocation " << n;
            }
        }
        ADD_FAILURE() << call.name << " never succeeded";
    }
};

TEST_F(MemoryExhaustion, EveryCallFailsCleanly) {
    write(k_ZulIni, "[STORAGE]\nBootstrapEndpoint3 = 1\nEventNameAppend3 = _x\n");
    write("/c/zq-rt/system/Demo.ini", "[STORAGE]\nClientObjectCacheLimit = 9\n");
    write(k_Jar, "[OfflineStorageSection]\nNextEndpt = 61950\n");

    WCHAR* text = k_UntouchedText;
    WCHAR* other = k_UntouchedText;
    int32_t number = -7;
    GUID identity = {};
    auto textsUntouched = [&] { return text == k_UntouchedText && other == k_UntouchedText; };
    auto release = [&] {
        if (text != k_UntouchedText) vksFree(text);
        if (other != k_UntouchedText) vksFree(other);
        text = other = k_UntouchedText;
        number = -7;
    };
    const Call calls[] = {
        {"vksGetServerSettings", false,
         [&] {
             release();
             return vksGetServerSettings(3, &number, &text, nullptr, nullptr, nullptr, nullptr,
                                         &other, nullptr, nullptr, nullptr, 0, nullptr);
         },
         [&] { return textsUntouched() && number == -7; }},
        {"vksGetServerSettings with the cookie", false,
         [&] {
             release();
             return vksGetServerSettings(3, nullptr, &text, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, &number, nullptr, nullptr, 0, nullptr);
         },
         [&] { return textsUntouched() && number == -7; }},
        {"vksGetClientSettings of an offline storage", true,
         [&] {
             release();
             return vksGetClientSettings(3, 0, 1, u"Demo", &text, nullptr, &other, nullptr,
                                         nullptr);
         },
         textsUntouched},
        {"vksGetClientCacheSettings", false,
         [&] {
             release();
             return vksGetClientCacheSettings(&number, nullptr, nullptr, nullptr, 1, u"Demo");
         },
         [&] { return number == -7; }},
        {"vksSetServerCookie", true, [&] { return vksSetServerCookie(3); }, [] { return true; }},
        {"vksAddSvrProcessIDToJar", true, [&] { return vksAddSvrProcessIDToJar(u"Server", 3); },
         [] { return true; }},
        {"vksGetServerIdentity", true, [&] { return vksGetServerIdentity(&identity); },
         [] { return true; }},
    };
    for (const Call& call : calls) exhaust(call);
    release();

    // The jar holds what the calls that went through saved.
    GUID again = {};
    EXPECT_EQ(vksGetServerIdentity(&again), S_OK);
    EXPECT_EQ(memcmp(&again, &identity, sizeof again), 0);
    int32_t cookie = 0;
    EXPECT_EQ(vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &cookie, nullptr, nullptr, 0, nullptr),
              S_OK);
    EXPECT_EQ(cookie, 3);
    // No save that failed half way left its temporary file.
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"Demo.ini", "vksjar.ini", "zul.ini"}));
}

}  // namespace
