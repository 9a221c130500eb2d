// Saves onto a really full disk: a small tmpfs mounted over the system
// directory, filled to the last byte.  Every kind of save must report
// failure and leave the old file whole, with no temporary file; once room is
// made, the same saves succeed.
//
// The tmpfs is mounted in a child of its own, in a user and mount namespace
// of its own, so that no root is needed and nobody else sees the mount.
// Where the kernel allows no such namespace, the test is skipped.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "foundation/exception.h"
#include "ini/ini.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "support/child_process.h"
#include "support/private_mount.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

constexpr int k_Skip = 77;
const std::string k_System = "/c/zq-rt/system";

// Becomes root of a user namespace of its own (mapped to the caller's ids)
// and mounts a small tmpfs on directory in a mount namespace of its own.
bool mountSmallTmpfs(const std::string& directory) {
    return vks_test::enterPrivateMountNamespace() &&
           vks_test::mountTmpfs(directory, "size=128k,nr_inodes=64");
}

struct Report {
    int failures = 0;
    void check(bool condition, const std::string& what) {
        if (!condition) {
            ++failures;
            fprintf(stderr, "full disk: %s\n", what.c_str());
        }
    }
};

// The child's work; its exit status is the number of failed checks, or
// k_Skip when no tmpfs could be mounted.
int saveOntoAFullDisk(const vks_test::TempRoot& root) {
    const std::string hostSystem = root.hostPath(k_System);
    if (!mountSmallTmpfs(hostSystem)) return k_Skip;
    Report report;

    const std::string registration = k_System + "/vks.vkr";
    const std::string settings = k_System + "/zul.ini";
    const std::string digestFile = k_System + "/cache.vk5";
    const std::string oldRegistration = "[Old]\r\nkept = yes\r\n\r\n";
    const std::string oldSettings = "[STORAGE]\nServer = \"old\"\n";
    const std::string oldDigest(16, 'o');
    root.writeFile(registration, oldRegistration);
    root.writeFile(settings, oldSettings);
    root.writeFile(digestFile, oldDigest);

    IniHandle* doc = IniNew(1);
    for (int c = 0; c < 40; ++c) {
        IniSetString(doc, ("Component" + std::to_string(c)).c_str(), "BINDING_CLASSES",
                     std::string(100, 'b').c_str());
    }
    uint8_t digest[k_DigestSize] = {1, 2, 3};
    const std::string value(2000, 'n');
    auto saveAll = [&](bool full) {
        for (int32_t useTemporaryFile : {1, 0}) {
            IniSetOutputOptions(doc, 80, '0', 0, useTemporaryFile);
            const int32_t result = IniWriteFile(doc, registration.c_str());
            report.check(full ? result < 0 : result >= 0, "IniWriteFile, option " +
                                                              std::to_string(useTemporaryFile) +
                                                              ": " + std::to_string(result));
        }
        try {
            CvksIniMgr mgr(settings.c_str(), false, nullptr, false);
            mgr.SetValue("STORAGE", "Server", value.c_str(), 1);
            const HRESULT saved = mgr.Save();
            report.check(full ? saved == E_FAIL : saved == S_OK,
                         "CvksIniMgr::Save: " + std::to_string(saved));
        } catch (const zq::vyn::exception::Exception& e) {
            report.check(false, std::string("CvksIniMgr: ") + e.what());
        }
        const HRESULT written = WriteDigestFile(u"/c/zq-rt/system/cache.dat", digest);
        report.check(full ? written == E_FAIL : written == S_OK,
                     "WriteDigestFile: " + std::to_string(written));
    };

    const std::string filler = hostSystem + "/filler";
    report.check(vks_test::fillFileSystem(filler), "the disk could not be filled");
    saveAll(true);
    report.check(root.readFile(registration) == oldRegistration, "the registration file changed");
    report.check(root.readFile(settings) == oldSettings, "the settings file changed");
    report.check(root.readFile(digestFile) == oldDigest, "the digest file changed");
    report.check(root.temporaryFiles().empty(), "a temporary file was left on the full disk");

    unlink(filler.c_str());
    saveAll(false);
    report.check(root.readFile(registration) != oldRegistration,
                 "the registration file was not saved");
    report.check(root.readFile(settings).find(value) != std::string::npos,
                 "the settings file was not saved");
    report.check(root.readFile(digestFile) ==
                     std::string(reinterpret_cast<const char*>(digest), k_DigestSize),
                 "the digest file was not saved");
    IniDispose(doc);
    umount(hostSystem.c_str());
    return report.failures > 76 ? 76 : report.failures;
}

TEST(FullDisk, SavesFailAndKeepTheOldFiles) {
    vks_test::TempRoot root;
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int failures = saveOntoAFullDisk(root);
        zqrtSemUnlinkAll();  // the settings file's lock, made in this child
        _exit(failures);
    }
    const int status = vks_test::reapWithin(child, vks_test::k_testBoundMs);
    ASSERT_NE(status, vks_test::k_notEnded) << "the child did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "the child died";
    if (WEXITSTATUS(status) == k_Skip) {
        GTEST_SKIP() << "no user and mount namespace for a tmpfs of our own here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks; the child wrote them to standard error";
}

}  // namespace
