// Every kind of save with each of its file calls failing in turn.  A save's
// calls are counted once; then, for every call name and every n up to that
// count, the n-th call of that name fails (a write stores half of its bytes
// and the disk is full from then on; a close or fclose closes and reports an
// error; any other call answers EIO without acting).  At every such point:
// a save that reports success has written the new content; one that reports
// failure has left the old content; no temporary file is left, except one
// whose removal was itself the call that failed; and the next save without a
// fault writes the new content and takes back any leftover.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "ini/ini.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "support/file_call_faults.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

enum Call {
    k_open,
    k_write,
    k_fsync,
    k_close,
    k_rename,
    k_unlink,
    k_stat,
    k_fstat,
    k_fchmod,
    k_fchown,
    k_access,
    k_fopen,
    k_fwrite,
    k_fflush,
    k_fclose,
    k_Calls
};
const char* const k_Names[k_Calls] = {"open",   "write", "fsync",  "close",  "rename",
                                      "unlink", "stat",  "fstat",  "fchmod", "fchown",
                                      "access", "fopen", "fwrite", "fflush", "fclose"};

// What the table's replacements count and which call they fail.
int s_seen[k_Calls];
int s_failing = -1;
int s_failAt = 0;
bool s_diskFull = false;

bool strike(Call call) { return ++s_seen[call] == s_failAt && call == s_failing; }

template <typename F>
F host(Call call) {
    return vks_test::hostSyscall<F>(k_Names[call]);
}

int failWith(int error) {
    errno = error;
    return -1;
}

int faultyOpen(const char* path, int flags, mode_t mode) {
    if (strike(k_open)) return failWith(EIO);
    return host<int (*)(const char*, int, mode_t)>(k_open)(path, flags, mode);
}
ssize_t faultyWrite(int fd, const void* buffer, size_t count) {
    if (s_diskFull) return failWith(ENOSPC);
    if (strike(k_write)) {
        s_diskFull = true;
        if (count > 1)
            return host<ssize_t (*)(int, const void*, size_t)>(k_write)(fd, buffer, count / 2);
        return failWith(ENOSPC);
    }
    return host<ssize_t (*)(int, const void*, size_t)>(k_write)(fd, buffer, count);
}
int faultyFsync(int fd) {
    return strike(k_fsync) ? failWith(EIO) : host<int (*)(int)>(k_fsync)(fd);
}
int faultyClose(int fd) {
    const int result = host<int (*)(int)>(k_close)(fd);
    return strike(k_close) ? failWith(EIO) : result;
}
int faultyRename(const char* from, const char* to) {
    if (strike(k_rename)) return failWith(EIO);
    return host<int (*)(const char*, const char*)>(k_rename)(from, to);
}
int faultyUnlink(const char* path) {
    return strike(k_unlink) ? failWith(EIO) : host<int (*)(const char*)>(k_unlink)(path);
}
int faultyStat(const char* path, struct stat* info) {
    return strike(k_stat) ? failWith(EIO)
                          : host<int (*)(const char*, struct stat*)>(k_stat)(path, info);
}
int faultyFstat(int fd, struct stat* info) {
    return strike(k_fstat) ? failWith(EIO) : host<int (*)(int, struct stat*)>(k_fstat)(fd, info);
}
int faultyFchmod(int fd, mode_t mode) {
    return strike(k_fchmod) ? failWith(EIO) : host<int (*)(int, mode_t)>(k_fchmod)(fd, mode);
}
int faultyFchown(int fd, uid_t user, gid_t group) {
    return strike(k_fchown) ? failWith(EIO)
                            : host<int (*)(int, uid_t, gid_t)>(k_fchown)(fd, user, group);
}
int faultyAccess(const char* path, int mode) {
    return strike(k_access) ? failWith(EIO) : host<int (*)(const char*, int)>(k_access)(path, mode);
}
FILE* faultyFopen(const char* path, const char* mode) {
    if (strike(k_fopen)) {
        errno = EIO;
        return nullptr;
    }
    return host<FILE* (*)(const char*, const char*)>(k_fopen)(path, mode);
}
size_t faultyFwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    if (s_diskFull) {
        errno = ENOSPC;
        return 0;
    }
    if (strike(k_fwrite)) {
        s_diskFull = true;
        errno = ENOSPC;
        return host<size_t (*)(const void*, size_t, size_t, FILE*)>(k_fwrite)(buffer, size,
                                                                              count / 2, stream);
    }
    return host<size_t (*)(const void*, size_t, size_t, FILE*)>(k_fwrite)(buffer, size, count,
                                                                          stream);
}
int faultyFflush(FILE* stream) {
    if (strike(k_fflush)) {
        errno = EIO;
        return EOF;
    }
    return host<int (*)(FILE*)>(k_fflush)(stream);
}
int faultyFclose(FILE* stream) {
    const int result = host<int (*)(FILE*)>(k_fclose)(stream);
    if (strike(k_fclose)) {
        errno = EIO;
        return EOF;
    }
    return result;
}

const zqrtSyscallPtr k_Replacements[k_Calls] = {
    reinterpret_cast<zqrtSyscallPtr>(faultyOpen),   reinterpret_cast<zqrtSyscallPtr>(faultyWrite),
    reinterpret_cast<zqrtSyscallPtr>(faultyFsync),  reinterpret_cast<zqrtSyscallPtr>(faultyClose),
    reinterpret_cast<zqrtSyscallPtr>(faultyRename), reinterpret_cast<zqrtSyscallPtr>(faultyUnlink),
    reinterpret_cast<zqrtSyscallPtr>(faultyStat),   reinterpret_cast<zqrtSyscallPtr>(faultyFstat),
    reinterpret_cast<zqrtSyscallPtr>(faultyFchmod), reinterpret_cast<zqrtSyscallPtr>(faultyFchown),
    reinterpret_cast<zqrtSyscallPtr>(faultyAccess), reinterpret_cast<zqrtSyscallPtr>(faultyFopen),
    reinterpret_cast<zqrtSyscallPtr>(faultyFwrite), reinterpret_cast<zqrtSyscallPtr>(faultyFflush),
    reinterpret_cast<zqrtSyscallPtr>(faultyFclose),
};

// Installs the replacements for one run: counting only (failing < 0), or
// failing the failAt-th call of one name.
class FaultyCalls {
public:
    FaultyCalls(int failing, int failAt) {
        std::fill(std::begin(s_seen), std::end(s_seen), 0);
        s_failing = failing;
        s_failAt = failAt;
        s_diskFull = false;
        for (int c = 0; c < k_Calls; ++c) zqrtSetSyscall(k_Names[c], k_Replacements[c]);
    }
    ~FaultyCalls() { zqrtResetSyscalls(); }
    FaultyCalls(const FaultyCalls&) = delete;
    FaultyCalls& operator=(const FaultyCalls&) = delete;
};

// One kind of save: the file it replaces, its old content, the content it
// writes (empty: what the first save without a fault writes), and the save
// itself (true when it reports success).
struct SaveKind {
    const char* label;
    std::string target;
    std::string oldBytes;
    std::string newBytes;
    std::function<bool()> save;
};

// Runs the whole table of fault points of one kind of save; answers how many
// points were run.
int runFaultPoints(vks_test::TempRoot& root, SaveKind kind) {
    root.writeFile(kind.target, kind.oldBytes);
    int counts[k_Calls];
    {
        FaultyCalls counting(-1, 0);
        EXPECT_TRUE(kind.save()) << kind.label << " fails without a fault";
        std::copy(std::begin(s_seen), std::end(s_seen), counts);
    }
    if (kind.newBytes.empty()) kind.newBytes = root.readFile(kind.target);
    EXPECT_NE(kind.newBytes, kind.oldBytes) << kind.label;
    EXPECT_EQ(root.readFile(kind.target), kind.newBytes) << kind.label;
    int points = 0;
    for (int c = 0; c < k_Calls; ++c) {
        for (int n = 1; n <= counts[c]; ++n) {
            ++points;
            const std::string where = std::string(kind.label) + ", " + k_Names[c] + " #" +
                                      std::to_string(n);
            root.writeFile(kind.target, kind.oldBytes);
            bool saved;
            {
                FaultyCalls faulty(c, n);
                saved = kind.save();
            }
            EXPECT_EQ(root.readFile(kind.target), saved ? kind.newBytes : kind.oldBytes) << where;
            if (c != k_unlink) {
                EXPECT_TRUE(root.temporaryFiles().empty()) << where;
            }
            EXPECT_TRUE(kind.save()) << where << ": the next save fails";
            EXPECT_EQ(root.readFile(kind.target), kind.newBytes) << where;
            EXPECT_TRUE(root.temporaryFiles().empty())
                << where << ": a leftover was not taken back";
        }
    }
    return points;
}

TEST(SaveIoFaults, EveryCallOfEverySaveMayFail) {
    vks_test::TempRoot root;
    int total = 0;

    // The registration file through the INI library, in both settings of
    // its temporary-file option.
    for (int32_t useTemporaryFile : {1, 0}) {
        IniHandle* doc = IniNew(1);
        ASSERT_NE(doc, nullptr);
        IniSetOutputOptions(doc, 80, '0', 0, useTemporaryFile);
        for (int c = 0; c < 60; ++c) {
            const std::string section = "Component" + std::to_string(c);
            IniSetString(doc, section.c_str(), "FileName",
                         ("/c/zq-rt/system/c" + std::to_string(c) + ".out").c_str());
            IniSetString(doc, section.c_str(), "BINDING_CLASSES", std::string(200, 'b').c_str());
        }
        const std::string target = "/c/zq-rt/system/vks.vkr";
        root.writeFile(target, "");
        ASSERT_EQ(IniWriteFile(doc, target.c_str()), 0);
        const std::string newBytes = root.readFile(target);
        SaveKind kind{
            useTemporaryFile ? "IniWriteFile with a temporary file" : "IniWriteFile in place",
            target, "[Old]\r\nkept = yes\r\n\r\n", newBytes,
            [doc, target] { return IniWriteFile(doc, target.c_str()) >= 0; }};
        const int points = runFaultPoints(root, kind);
        printf("%s: %d fault points\n", kind.label, points);
        total += points;
        IniDispose(doc);
    }

    // A settings file through the INI manager.
    {
        const std::string target = "/c/zq-rt/system/zul.ini";
        const std::string value(3000, 'v');
        SaveKind kind{"CvksIniMgr::Save", target, "[STORAGE]\nServer = \"old\"\n",
                      "[STORAGE]\nServer = \"" + value + "\"\n", [target, value] {
                          // An update: the file is opened, changed and saved;
                          // an opening whose read fails raises.
                          try {
                              CvksIniMgr mgr(target.c_str(), false, nullptr, false);
                              mgr.SetValue("STORAGE", "Server", value.c_str(), 1);
                              return mgr.Save() == S_OK;
                          } catch (const zq::vyn::exception::Exception&) {
                              return false;
                          }
                      }};
        const int points = runFaultPoints(root, kind);
        printf("%s: %d fault points\n", kind.label, points);
        total += points;
    }

    // A digest file beside a cache file.
    {
        uint8_t digest[k_DigestSize];
        for (uint32_t i = 0; i < k_DigestSize; ++i) digest[i] = static_cast<uint8_t>(0xA0 + i);
        SaveKind kind{"WriteDigestFile", "/c/zq-rt/system/cache.vk5", std::string(16, 'o'),
                      std::string(reinterpret_cast<const char*>(digest), k_DigestSize), [&digest] {
                          return WriteDigestFile(u"/c/zq-rt/system/cache.dat", digest) == S_OK;
                      }};
        const int points = runFaultPoints(root, kind);
        printf("%s: %d fault points\n", kind.label, points);
        total += points;
    }
    // The jar, through the exported function that records the cookie.
    {
        SaveKind kind{"vksSetServerCookie (the jar)", "/c/zq-rt/system/vksjar.ini",
                      "[OfflineStorageSection]\nNextEndpt = 61950\n", "",
                      [] { return vksSetServerCookie(77) == S_OK; }};
        const int points = runFaultPoints(root, kind);
        printf("%s: %d fault points\n", kind.label, points);
        total += points;
    }
    printf("save fault points in all: %d\n", total);
    EXPECT_GT(total, 0);
}

}  // namespace
