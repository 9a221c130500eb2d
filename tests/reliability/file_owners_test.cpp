// Saves made by root give their files to the store's user.  The system
// directory and its files belong to the service user; a file root replaces
// keeps the owner and group of the one it replaces, a file root makes anew
// gets those of the directory, and a ".bad" copy those of the file it
// copies.  One table of every kind of file a save writes, run three ways:
// playing root through the platform's file calls (geteuid answers 0, stat
// reports the service user's ids, fchown is recorded), as real root with
// real owners (skipped for anybody else), and playing root where fchown is
// refused, when no save may take its name.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/osdep/whole_file.h"
#include "ini/ini.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "registration/unread_registration_file.h"
#include "support/file_call_faults.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr uid_t k_ServiceUser = 4242;
constexpr gid_t k_ServiceGroup = 4343;
constexpr char k_System[] = "/c/zq-rt/system";
constexpr char k_Jar[] = "/c/zq-rt/system/vksjar.ini";
constexpr char k_Settings[] = "/c/zq-rt/system/zul.ini";
constexpr char k_Registration[] = "/c/zq-rt/system/vks.vkr";
// Read in part by both readers: the line without "=" ends the read.
constexpr char k_Damaged[] = "[STORAGE]\nCookie = 7\nnot an entry\n[Rest]\nkept = 1\n";

// One kind of file a save writes: what lies in the system directory before
// (target path and bytes; no bytes: the file is new), and the save, which
// answers whether it reported success.
struct FileKind {
    const char* label;
    const char* target;
    std::vector<std::pair<std::string, std::string>> before;
    std::function<bool()> save;
};

bool saveSettingsFile(const char* path) {
    try {
        CvksIniMgr mgr(path, false, nullptr, false);
        mgr.SetValue("STORAGE", "Cookie", "8", 0);
        return mgr.Save() == S_OK;
    } catch (const zq::vyn::exception::Exception&) {
        return false;
    }
}

bool writeRegistration(int32_t useTemporaryFile) {
    IniHandle* doc = IniNew(1);
    IniSetOutputOptions(doc, 80, '0', 0, useTemporaryFile);
    IniSetString(doc, "ZUL", "Version", "3");
    const bool written = IniWriteFile(doc, k_Registration) == 0;
    IniDispose(doc);
    return written;
}

bool replaceRegistration() {
    const std::string bytes = "[ZUL]\r\nVersion = 4\r\n\r\n";
    return replaceFileWith(k_Registration, bytes.data(), bytes.size());
}

bool writeDigest() {
    const uint8_t digest[k_DigestSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return WriteDigestFile(u"/c/zq-rt/system/cache.dat", digest) == S_OK;
}

std::vector<FileKind> fileKinds() {
    const std::string settings = "[STORAGE]\nCookie = 7\n";
    const std::string registration = "[ZUL]\r\nVersion = 2\r\n\r\n";
    return {
        {"a jar replaced",
         k_Jar,
         {{k_Jar, "[CookieSection]\nLastServerCookie = 7\n"}},
         [] { return vksSetServerCookie(9) == S_OK; }},
        {"a new jar", k_Jar, {}, [] { return vksSetServerCookie(9) == S_OK; }},
        {"a settings file replaced",
         k_Settings,
         {{k_Settings, settings}},
         [] { return saveSettingsFile(k_Settings); }},
        {"a new settings file", k_Settings, {}, [] { return saveSettingsFile(k_Settings); }},
        // A reader makes a missing settings file empty and never saves it.
        {"a settings file made empty by a reader",
         k_Settings,
         {},
         [] {
             int32_t limit = 0;
             return vksGetClientCacheSettings(&limit, nullptr, nullptr, nullptr, 0, nullptr) ==
                        S_OK &&
                    zqrtAccess(k_Settings, F_OK) == 0;
         }},
        {"vks.vkr written through a temporary file",
         k_Registration,
         {{k_Registration, registration}},
         [] { return writeRegistration(1); }},
        {"vks.vkr written in place",
         k_Registration,
         {{k_Registration, registration}},
         [] { return writeRegistration(0); }},
        {"a new vks.vkr", k_Registration, {}, [] { return writeRegistration(1); }},
        {"vks.vkr replaced whole",
         k_Registration,
         {{k_Registration, registration}},
         replaceRegistration},
        {"a new .bad copy of a settings file",
         "/c/zq-rt/system/zul.ini.bad",
         {{k_Settings, k_Damaged}},
         [] { return saveSettingsFile(k_Settings); }},
        {"an older .bad copy of a settings file replaced",
         "/c/zq-rt/system/zul.ini.bad",
         {{k_Settings, k_Damaged}, {"/c/zq-rt/system/zul.ini.bad", "older copy"}},
         [] { return saveSettingsFile(k_Settings); }},
        {"the .bad copy of vks.vkr",
         "/c/zq-rt/system/vks.vkr.bad",
         {{k_Registration, k_Damaged}},
         [] { return vks_registration::keepUnreadRegistrationFile(k_Registration); }},
        {"a digest file replaced",
         "/c/zq-rt/system/cache.vk5",
         {{"/c/zq-rt/system/cache.vk5", std::string(16, 'o')}},
         writeDigest},
        {"a new digest file", "/c/zq-rt/system/cache.vk5", {}, writeDigest},
    };
}

void prepare(const vks_test::TempRoot& root, const FileKind& kind) {
    for (const auto& [path, bytes] : kind.before) root.writeFile(path, bytes);
}

// The bytes at the target before the save, or "<none>".
std::string bytesBefore(const FileKind& kind) {
    for (const auto& [path, bytes] : kind.before) {
        if (path == kind.target) return bytes;
    }
    return "<none>";
}

std::string bytesNow(const vks_test::TempRoot& root, const char* target) {
    return root.exists(target) ? root.readFile(target) : "<none>";
}

struct stat statusOf(const vks_test::TempRoot& root, const char* target) {
    struct stat status = {};
    EXPECT_EQ(stat(root.hostPath(target).c_str(), &status), 0) << target;
    return status;
}

// What the pretended root's calls see and do.
struct Chown {
    ino_t file;
    uid_t user;
    gid_t group;
};
std::vector<Chown> s_chowns;
int s_chownError = 0;
std::string s_systemHostPath;

uid_t playingRoot() { return 0; }

// Everything in the system directory, the directory included, belongs to
// the service user.
int statAsTheServiceUsers(const char* path, struct stat* info) {
    const int result =
        vks_test::hostSyscall<int (*)(const char*, struct stat*)>("stat")(path, info);
    if (result == 0 && std::string(path).rfind(s_systemHostPath, 0) == 0) {
        info->st_uid = k_ServiceUser;
        info->st_gid = k_ServiceGroup;
    }
    return result;
}

int recordedChown(int fd, uid_t user, gid_t group) {
    if (s_chownError != 0) {
        errno = s_chownError;
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) return -1;
    s_chowns.push_back(Chown{status.st_ino, user, group});
    return 0;
}

void playRoot(const vks_test::TempRoot& root, int chownError) {
    s_chowns.clear();
    s_chownError = chownError;
    s_systemHostPath = root.hostPath(k_System);
    vks_test::replaceSyscall("geteuid", playingRoot);
    vks_test::replaceSyscall("stat", statAsTheServiceUsers);
    vks_test::replaceSyscall("fchown", recordedChown);
}

TEST(FileOwners, ASaveByRootGivesEachFileToTheServiceUser) {
    for (const FileKind& kind : fileKinds()) {
        vks_test::TempRoot root;
        prepare(root, kind);
        playRoot(root, 0);
        EXPECT_TRUE(kind.save()) << kind.label;
        zqrtResetSyscalls();
        const ino_t saved = statusOf(root, kind.target).st_ino;
        int given = 0;
        for (const Chown& chown : s_chowns) {
            if (chown.file != saved) continue;
            ++given;
            EXPECT_EQ(chown.user, k_ServiceUser) << kind.label;
            EXPECT_EQ(chown.group, k_ServiceGroup) << kind.label;
        }
        EXPECT_EQ(given, 1) << kind.label;
    }
}

// The service user's own saves are its own files already.
TEST(FileOwners, ASaveByAnotherUserGivesNothingAway) {
    for (const FileKind& kind : fileKinds()) {
        vks_test::TempRoot root;
        prepare(root, kind);
        playRoot(root, 0);
        vks_test::replaceSyscall(
            "geteuid", +[] { return k_ServiceUser; });
        EXPECT_TRUE(kind.save()) << kind.label;
        zqrtResetSyscalls();
        EXPECT_TRUE(s_chowns.empty()) << kind.label;
    }
}

// Where root cannot give a file away, the save fails as a refused write
// does: the target as it was, no temporary file.
TEST(FileOwners, AFileRootCannotGiveAwayIsNotSaved) {
    for (const FileKind& kind : fileKinds()) {
        vks_test::TempRoot root;
        prepare(root, kind);
        playRoot(root, EPERM);
        EXPECT_FALSE(kind.save()) << kind.label;
        zqrtResetSyscalls();
        EXPECT_EQ(bytesNow(root, kind.target), bytesBefore(kind)) << kind.label;
        EXPECT_TRUE(root.temporaryFiles().empty()) << kind.label;
    }
}

TEST(FileOwners, RealRootKeepsTheOwnersOfTheSystemDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    for (const FileKind& kind : fileKinds()) {
        vks_test::TempRoot root;
        prepare(root, kind);
        for (const auto& [path, bytes] : kind.before) {
            ASSERT_EQ(chown(root.hostPath(path).c_str(), k_ServiceUser, k_ServiceGroup), 0);
        }
        ASSERT_EQ(chown(root.hostPath(k_System).c_str(), k_ServiceUser, k_ServiceGroup), 0);
        EXPECT_TRUE(kind.save()) << kind.label;
        const struct stat saved = statusOf(root, kind.target);
        EXPECT_EQ(saved.st_uid, k_ServiceUser) << kind.label;
        EXPECT_EQ(saved.st_gid, k_ServiceGroup) << kind.label;
    }
}

}  // namespace
