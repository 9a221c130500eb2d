// The server's persistent identity in the jar: made once by the RPC module,
// read back unchanged, made anew only when the jar loses it.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "api/rpc_random_source.h"
#include "settings_test_support.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_sym.h"

namespace {

using vks_test::k_Jar;

// Preset into an output so that a test can tell "written" from "left alone". An all-zero GUID
// would not serve, because unreadable stored text gives exactly that.
const GUID k_Marker = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

// Comparing bytes is sound here because the fields of a GUID, 4 + 2 + 2 + 8 bytes, leave no
// padding between them.
bool same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Gives the text form as plain chars, ready to compare with the bytes of the jar. take() frees the
// text from vksGuidToString, so the caller owns nothing afterwards.
std::string textOf(const GUID& guid) {
    WCHAR* text = vksGuidToString(guid);
    return vks_test::narrow(vks_test::take(text));
}

class ServerIdentity : public vks_test::SettingsFiles {};

TEST_F(ServerIdentity, IsMadeOnceAndStoredInTheJar) {
    GUID first = k_Marker;
    ASSERT_EQ(vksGetServerIdentity(&first), S_OK);
    EXPECT_FALSE(same(first, k_Marker));
    // The top four bits of Data3 hold the version of a GUID, and 4 means a random one. The marker
    // would give 0xC here, so this also fails if the output was not written.
    EXPECT_EQ(first.Data3 >> 12, 4) << "a GUID of the RPC module";
    EXPECT_EQ(read(k_Jar), "[ServerSection]\nServerIdentity = " + textOf(first) + "\n");

    GUID second = k_Marker;
    ASSERT_EQ(vksGetServerIdentity(&second), S_OK);
    EXPECT_TRUE(same(first, second));

    // The identity stays whatever else the jar records.
    ASSERT_EQ(vksSetServerCookie(12), S_OK);
    // This adds a section to the same jar, as the cookie did before it, so the third read shows
    // that rewriting the file keeps the identity.
    ASSERT_EQ(vksAddSvrProcessIDToJar(u"Server", 99), S_OK);
    GUID third = k_Marker;
    ASSERT_EQ(vksGetServerIdentity(&third), S_OK);
    EXPECT_TRUE(same(first, third));

    // Without the jar a new one is made.
    std::filesystem::remove(m_root.hostPath(k_Jar));
    // Starting from the marker again would expose a call that returns S_OK without filling its
    // output, were it not that the marker also differs from first; the S_OK assertion carries that
    // part.
    GUID fresh = k_Marker;
    ASSERT_EQ(vksGetServerIdentity(&fresh), S_OK);
    EXPECT_FALSE(same(first, fresh));
}

TEST_F(ServerIdentity, ReadsTheStoredTextAsGuidFromStringDoes) {
    const GUID expected = {
        0xA1B2C3D4, 0xE5F6, 0x0718, {0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90}};
    for (const char* stored :
         {"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}", "a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90",
          "{a1b2c3d4-E5F6-0718-293a-4B5C6D7E8F90}"}) {
        const std::string jar = std::string("[ServerSection]\nServerIdentity = ") + stored + "\n";
        write(k_Jar, jar);
        GUID identity = k_Marker;
        EXPECT_EQ(vksGetServerIdentity(&identity), S_OK) << stored;
        EXPECT_TRUE(same(identity, expected)) << stored;
        EXPECT_EQ(read(k_Jar), jar) << "a stored identity is never rewritten";
    }
}

// A stored text that is no identity is reported, not replaced: a new
// identity would change the server's behind the back of those who know it,
// and the all-zero GUID is nobody's.  The caller's GUID and the jar stay as
// they were, with one error line naming the jar.
TEST_F(ServerIdentity, AStoredTextThatIsNoGuidIsAFailure) {
    write("/c/zq-rt/system/vkstrace.txt", "1");
    const std::string texts[] = {"not a guid",
                                 "{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90",
                                 "A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}",
                                 "{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F9G}",
                                 "{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90} x",
                                 "{00000000-0000-0000-0000-000000000000}",
                                 "",
                                 std::string(100, 'a')};
    for (const std::string& stored : texts) {
        const std::string jar =
            "[CookieSection]\nLastServerCookie = 4\n[ServerSection]\nServerIdentity = " + stored +
            "\n";
        write(k_Jar, jar);
        GUID identity = k_Marker;
        testing::internal::CaptureStdout();
        EXPECT_EQ(vksGetServerIdentity(&identity), E_FAIL) << stored;
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(same(identity, k_Marker)) << stored;
        EXPECT_EQ(read(k_Jar), jar) << stored;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << stored << ": " << trace;
        EXPECT_NE(trace.find(k_Jar), std::string::npos) << stored << ": " << trace;
    }
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"vksjar.ini", "vkstrace.txt"}));
}

TEST_F(ServerIdentity, WithoutTheRpcModuleNothingIsStored) {
    // This deletes the copy that the fixture placed in the temporary root, so other tests still
    // find theirs.
    std::filesystem::remove(m_root.hostPath("/c/zq-rt/system/zqrpcs.out"));
    write(k_Jar, "[CookieSection]\nLastServerCookie = 4\n");
    GUID identity = k_Marker;
    EXPECT_EQ(vksGetServerIdentity(&identity), VKS_E_RPC_MODULE_NOT_LOADED);
    // On failure the output keeps its old value, so a caller must look at the result before using
    // the identity.
    EXPECT_TRUE(same(identity, k_Marker));
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 4\n");
}

// Without a random source the RPC module answers a failure code, which comes
// back as it is; nothing is stored.
TEST_F(ServerIdentity, WithoutARandomSourceNothingIsStored) {
    GUID probe = k_Marker;
    ASSERT_EQ(vksCreateGuid(&probe), S_OK);  // loads the module
    char* found = nullptr;
    ASSERT_EQ(symFindByName(sysSymTbl, "zqrpcsSetSyscall", &found, nullptr), OK);
    vks_test::ScopedRandomSource none(reinterpret_cast<vks_test::RpcSetSyscall>(found),
                                      {false, false});
    write(k_Jar, "[CookieSection]\nLastServerCookie = 4\n");
    GUID identity = k_Marker;
    EXPECT_EQ(vksGetServerIdentity(&identity), vks_test::k_RpcNoRandomSource);
    EXPECT_TRUE(same(identity, k_Marker));
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 4\n");
}

TEST_F(ServerIdentity, ANullPointerIsRefusedBeforeTheJarIsOpened) {
    EXPECT_EQ(vksGetServerIdentity(nullptr), E_POINTER);
    EXPECT_FALSE(exists(k_Jar));
}

}  // namespace
