// The stand-in RPC module: loaded by its path, its UuidCreate fills fresh
// random GUIDs and answers failure codes for a null pointer and without a
// random source.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>

#include "api/rpc_random_source.h"
#include "vksutils/vkstypes.h"

namespace {

// dlsym gives an untyped address, so the compiler cannot check that this signature fits the
// module's function.
typedef int32_t (*UuidCreateFunction)(GUID*);

class RpcModule : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the module's function references here, so a missing one fails the load
        // and not a later call.
        handle_ = dlopen(VKS_ZQRPCS_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        create_ = reinterpret_cast<UuidCreateFunction>(dlsym(handle_, "UuidCreate"));
        ASSERT_NE(create_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (handle_ != nullptr) dlclose(handle_);
    }

    void* handle_ = nullptr;
    UuidCreateFunction create_ = nullptr;
};

TEST_F(RpcModule, IsNamedLikeThePlatformModule) {
    const std::string path = VKS_ZQRPCS_PATH;
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "zqrpcs.out");
}

TEST_F(RpcModule, CreatesDistinctVersionFourGuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        GUID guid;
        memset(&guid, 0, sizeof(guid));
        ASSERT_EQ(create_(&guid), 0);
        EXPECT_EQ(guid.Data3 >> 12, 4) << "version";
        // The top two bits must be binary 10, so the byte lies between 0x80 and 0xBF.
        EXPECT_EQ(guid.Data4[0] >> 6, 2) << "variant";
        // The length is given because a GUID may contain zero bytes, which would end a C string
        // early.
        seen.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof(guid)));
    }
    EXPECT_EQ(seen.size(), 64u);
}

// Every failure is a failure code (negative), so that callers that test
// with FAILED see it, and the GUID is left as it was.  /dev/urandom stands in
// for a kernel without getrandom.
TEST_F(RpcModule, AnswersFailureCodesAndLeavesTheGuidAlone) {
    auto setSyscall = reinterpret_cast<vks_test::RpcSetSyscall>(dlsym(handle_, "zqrpcsSetSyscall"));
    ASSERT_NE(setSyscall, nullptr);
    const GUID marker = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    const struct {
        const char* what;
        bool nullGuid;
        vks_test::RandomSource source;
        int32_t expected;
    } cases[] = {
        {"a null GUID", true, {true, true}, vks_test::k_RpcInvalidArgument},
        {"a null GUID without a random source",
         true,
         {false, false},
         vks_test::k_RpcInvalidArgument},
        {"no random source", false, {false, false}, vks_test::k_RpcNoRandomSource},
        {"only /dev/urandom", false, {false, true}, 0},
        {"only getrandom", false, {true, false}, 0},
    };
    for (const auto& c : cases) {
        vks_test::ScopedRandomSource source(setSyscall, c.source);
        GUID guid = marker;
        const int32_t result = create_(c.nullGuid ? nullptr : &guid);
        EXPECT_EQ(result, c.expected) << c.what;
        if (c.expected != 0) {
            EXPECT_LT(result, 0) << c.what;
            EXPECT_EQ(memcmp(&guid, &marker, sizeof guid), 0) << c.what;
        } else {
            EXPECT_EQ(guid.Data3 >> 12, 4) << c.what;
        }
    }
    EXPECT_EQ(setSyscall("read", nullptr), -1);
}

}  // namespace
