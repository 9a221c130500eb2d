// Digest files beside settings files, and removing a cache file with its
// digest file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "ini_mgr/vks_ini_mgr.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

const uint8_t k_Digest[k_DigestSize] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                        0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
const std::string k_DigestBytes(reinterpret_cast<const char*>(k_Digest), k_DigestSize);

TEST(DigestFilePath, ReplacesTheTextBehindTheLastDot) {
    const struct {
        const char* path;
        const char* digest;
    } cases[] = {
        {"/c/zq-rt/system/a.ini", "/c/zq-rt/system/a.vk5"},
        {"/c/zq-rt/system/a.b.ini", "/c/zq-rt/system/a.b.vk5"},
        {"/c/zq-rt/system/cache", "/c/zq-rt/system/cache.vk5"},
        {"/c/zq-rt/system/.ini", "/c/zq-rt/system/.vk5"},
        {"", ".vk5"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigestFilePath(c.path), c.digest) << c.path;
}

TEST(DigestFiles, WrittenAndReadBack) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/a.vk5", "an older digest, longer than sixteen bytes");
    ASSERT_EQ(WriteDigestFile(u"/c/zq-rt/system/a.ini", k_Digest), S_OK);
    EXPECT_EQ(root.readFile("/c/zq-rt/system/a.vk5"), k_DigestBytes);
    uint8_t* digest = nullptr;
    ASSERT_EQ(ReadDigestFile(u"/c/zq-rt/system/a.ini", &digest), S_OK);
    ASSERT_NE(digest, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(digest), k_DigestSize), k_DigestBytes);
    vksFree(digest);
    EXPECT_EQ(WriteDigestFile(u"/c/zq-rt/system/a.ini", nullptr), E_FAIL);
    EXPECT_EQ(WriteDigestFile(nullptr, k_Digest), E_FAIL);
    EXPECT_EQ(WriteDigestFile(u"/c/zq-rt/missing/a.ini", k_Digest), E_FAIL);
}

TEST(DigestFiles, MissingShortAndUnreadableDigests) {
    vks_test::TempRoot root;
    const struct {
        const char* name;
        const char* setup;  // null: no digest file; "dir": a directory
        HRESULT result;
    } cases[] = {
        {"missing", nullptr, S_FALSE},
        {"short", "fifteen bytes!!", E_FAIL},
        {"empty", "", E_FAIL},
        {"directory", "dir", E_FAIL},
    };
    for (const auto& c : cases) {
        const std::string digestPath = std::string("/c/zq-rt/system/") + c.name + ".vk5";
        if (c.setup != nullptr && std::string(c.setup) == "dir") {
            ASSERT_EQ(mkdir(root.hostPath(digestPath).c_str(), 0755), 0);
        } else if (c.setup != nullptr) {
            root.writeFile(digestPath, c.setup);
        }
        const std::string path = std::string("/c/zq-rt/system/") + c.name + ".ini";
        const std::u16string wide(path.begin(), path.end());
        uint8_t* digest = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(ReadDigestFile(reinterpret_cast<const WCHAR*>(wide.c_str()), &digest), c.result)
            << c.name;
        EXPECT_EQ(digest, nullptr) << c.name;
    }
    EXPECT_EQ(ReadDigestFile(u"/c/zq-rt/system/a.ini", nullptr), E_POINTER);
}

TEST(DeleteCacheFile, RemovesTheFileAndItsDigestFile) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/cache.dat", "cached");
    root.writeFile("/c/zq-rt/system/cache.vk5", k_DigestBytes);
    EXPECT_EQ(DeleteCacheFile(u"/c/zq-rt/system/cache.dat"), S_OK);
    EXPECT_FALSE(root.exists("/c/zq-rt/system/cache.dat"));
    EXPECT_FALSE(root.exists("/c/zq-rt/system/cache.vk5"));
    // Nothing there is no failure; a directory of the name is not removed.
    EXPECT_EQ(DeleteCacheFile(u"/c/zq-rt/system/cache.dat"), S_OK);
    ASSERT_EQ(mkdir(root.hostPath("/c/zq-rt/system/dir.dat").c_str(), 0755), 0);
    EXPECT_EQ(DeleteCacheFile(u"/c/zq-rt/system/dir.dat"), S_OK);
    EXPECT_TRUE(root.exists("/c/zq-rt/system/dir.dat"));
    // A relative path is refused by the path layer.
    root.writeFile("/c/zq-rt/system/vkstrace.txt", "1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DeleteCacheFile(u"relative.dat"), E_FAIL);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Bad error trying to delete cache file"),
              std::string::npos);
}

TEST(SetFileSecurity, ChangesNothing) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/a.ini", "x");
    const std::string host = root.hostPath("/c/zq-rt/system/a.ini");
    ASSERT_EQ(chmod(host.c_str(), 0640), 0);
    EXPECT_EQ(vksSetFileSecurity(u"/c/zq-rt/system/a.ini", 0x1FF), 0);
    EXPECT_EQ(vksSetFileSecurity(nullptr, 0), 0);
    struct stat status;
    ASSERT_EQ(stat(host.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
