// Commands that change a file, run where the change cannot reach the disk:
// the system directory bind-mounted read-only, or a tmpfs filled to the
// last byte mounted over it.  The module keeps such changes in memory and
// answers S_OK; the tool must say that nothing was saved, in one line with
// the system's reason, exit 1, and leave every file as it was.
//
// The mounts are made in a child of the test in a user and mount namespace
// of its own, so that no root is needed and nobody else sees them; where
// namespaces are unavailable (under an emulator, in some containers) the
// tests are skipped.

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/private_mount.h"
#include "tool_root.h"

namespace vks_test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int k_Skip = 77;

enum class Blocked { ReadOnly, Full };

void PrintTo(Blocked how, std::ostream* out) {
    *out << (how == Blocked::ReadOnly ? "read-only" : "full");
}

using Snapshot = std::map<std::string, std::string>;

std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeHostFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The regular files of a directory and below, by relative path.
Snapshot snapshot(const fs::path& directory, const std::string& leaveOut = "") {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = fs::relative(entry.path(), directory).string();
        if (entry.is_regular_file() && name != leaveOut) files[name] = readHostFile(entry.path());
    }
    return files;
}

const char* k_Filler = "filler";

// Makes the system directory unwritable in the way asked for; the files it
// held stay readable at the same place.
bool block(const fs::path& system, Blocked how) {
    if (how == Blocked::ReadOnly) return mountReadOnly(system.string());
    const Snapshot files = snapshot(system);
    if (mount("tmpfs", system.c_str(), "tmpfs", 0, "size=256k,nr_inodes=128") != 0) return false;
    for (const auto& [name, bytes] : files) {
        fs::create_directories((system / name).parent_path());
        writeHostFile(system / name, bytes);
    }
    return fillFileSystem((system / k_Filler).string());
}

struct BlockedRun {
    ToolRun run;
    bool unchanged = false;
    bool skipped = false;
};

// Runs the tool in a child whose system directory is blocked; the child
// hands back what the run wrote and whether every file stayed as it was,
// through files beside the system directory.
BlockedRun runBlocked(const ToolRoot& root, Blocked how,
                      const std::vector<std::string>& arguments) {
    const fs::path system = root.files().hostPath("/c/zq-rt/system");
    const fs::path handBack = root.files().hostPath("/c/handback");
    fs::create_directories(handBack);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!enterPrivateMountNamespace() || !block(system, how)) _exit(k_Skip);
        const Snapshot before = snapshot(system, k_Filler);
        const ToolRun run = root.run(arguments);
        writeHostFile(handBack / "out", run.out);
        writeHostFile(handBack / "err", run.err);
        writeHostFile(handBack / "status", std::to_string(run.status));
        writeHostFile(handBack / "unchanged", snapshot(system, k_Filler) == before ? "1" : "0");
        _exit(0);
    }
    const int code = exitCodeWithin(child, k_testBoundMs);
    BlockedRun result;
    if (code == k_Skip) {
        result.skipped = true;
        return result;
    }
    result.run.out = readHostFile(handBack / "out");
    result.run.err = readHostFile(handBack / "err");
    result.run.status = std::stoi("0" + readHostFile(handBack / "status"));
    result.unchanged = readHostFile(handBack / "unchanged") == "1";
    fs::remove_all(handBack);
    return result;
}

std::string notSaved(const std::string& file, Blocked how) {
    return "vkstool: error: /c/zq-rt/system/" + file + " was not written (" +
           (how == Blocked::ReadOnly ? "Read-only file system" : "No space left on device") +
           "): nothing was saved";
}

// The product files settled an hour ago and merged, so that a merge of
// its own has nothing to do.
void layMergedSystem(const ToolRoot& root) {
    root.layExampleSystem();
    for (const auto& entry : fs::directory_iterator(root.files().hostPath("/c/zq-rt/system"))) {
        if (entry.path().extension() == ".vkr")
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ASSERT_EQ(root.run({"merge"}).status, 0);
}

void touchProduct(const ToolRoot& root, const std::string& name) {
    fs::last_write_time(root.files().hostPath(root.systemFile(name)),
                        fs::file_time_type::clock::now() - std::chrono::minutes(10));
}

struct UnsavedCase {
    const char* what;
    void (*prepare)(const ToolRoot&);
    std::vector<std::string> arguments;
    const char* file;      // the file the one error line names
    const char* notShown;  // what must not be printed, as it did not happen
};

const UnsavedCase k_UnsavedCases[] = {
    {"a reinstalled product",
     [](const ToolRoot& root) {
         layMergedSystem(root);
         touchProduct(root, "io.vkr");
     },
     {"merge"},
     "vks.vkr",
     nullptr},
    {"no vks.vkr yet",
     [](const ToolRoot& root) { root.layExampleSystem(); },
     {"merge"},
     "vks.vkr",
     "created"},
    {"dictionaries awaiting acknowledgement",
     &layMergedSystem,
     {"acknowledge"},
     "vks.vkr",
     "acknowledged"},
    {"a new trace level", &layMergedSystem, {"trace", "1"}, "vkstrace.txt", nullptr},
    // The jar exists: a missing settings file is created empty before the
    // module saves it, which even a full disk allows.
    {"a new cookie",
     [](const ToolRoot& root) {
         layMergedSystem(root);
         ASSERT_EQ(root.run({"cookie", "set", "3"}).status, 0);
     },
     {"cookie", "set", "7"},
     "vksjar.ini",
     nullptr},
    {"a first identity",
     [](const ToolRoot& root) {
         layMergedSystem(root);
         root.layRpcModule();
         ASSERT_EQ(root.run({"cookie", "set", "3"}).status, 0);
     },
     {"identity", "--create"},
     "vksjar.ini",
     "{"},
    {"an offline endpoint",
     [](const ToolRoot& root) {
         layMergedSystem(root);
         ASSERT_EQ(root.run({"cookie", "set", "3"}).status, 0);
         root.files().writeFile(root.systemFile("line2.ini"), "");
     },
     {"settings", "client", "--storage", "line2", "--allocate"},
     "vksjar.ini",
     "61901"},
};

class UnsavedWrites : public ::testing::TestWithParam<Blocked> {};

TEST_P(UnsavedWrites, SayNothingWasSavedInOneLineAndChangeNoFile) {
    for (const UnsavedCase& unsaved : k_UnsavedCases) {
        SCOPED_TRACE(unsaved.what);
        ToolRoot root;
        unsaved.prepare(root);
        const BlockedRun blocked = runBlocked(root, GetParam(), unsaved.arguments);
        if (blocked.skipped)
            GTEST_SKIP() << "no user and mount namespace for a mount of our own here";
        EXPECT_EQ(blocked.run.status, 1) << blocked.run.err;
        EXPECT_TRUE(blocked.unchanged);
        const std::vector<std::string> errors = lines(blocked.run.err);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), notSaved(unsaved.file, GetParam()));
        size_t errorLines = 0;
        for (const std::string& line : errors) errorLines += line.rfind("vkstool: error: ", 0) == 0;
        EXPECT_EQ(errorLines, 1u) << blocked.run.err;
        if (unsaved.notShown != nullptr) {
            EXPECT_EQ(blocked.run.out.find(unsaved.notShown), std::string::npos) << blocked.run.out;
        }
    }
}

TEST_P(UnsavedWrites, JsonAnswersCarryTheFailure) {
    ToolRoot root;
    root.layExampleSystem();
    const BlockedRun merge = runBlocked(root, GetParam(), {"--json", "merge"});
    if (merge.skipped) GTEST_SKIP() << "no user and mount namespace for a mount of our own here";
    EXPECT_EQ(merge.run.status, 1);
    const Json answer = Json::parse(merge.run.out);
    EXPECT_EQ(answer["created"], false);
    EXPECT_EQ(answer["saved"], false);
    EXPECT_EQ("vkstool: error: " + answer["error"]["message"].get<std::string>(),
              notSaved("vks.vkr", GetParam()));
    EXPECT_EQ(answer["error"]["kind"], "not-saved");
    EXPECT_EQ(answer["error"]["file"], "/c/zq-rt/system/vks.vkr");
    EXPECT_TRUE(answer["warnings"].is_array());
    EXPECT_EQ(lines(merge.run.err).back(), notSaved("vks.vkr", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Blocked, UnsavedWrites,
                         ::testing::Values(Blocked::ReadOnly, Blocked::Full),
                         [](const ::testing::TestParamInfo<Blocked>& info) {
                             return info.param == Blocked::ReadOnly ? "ReadOnlyBindMount"
                                                                    : "FullTmpfs";
                         });

}  // namespace
}  // namespace vks_test
