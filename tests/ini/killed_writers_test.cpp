// Writers killed in the middle of a save.  A save that dies leaves its
// temporary file behind but never a damaged target; the next save of the
// directory reclaims the name, so dead writers never use up the names.
// Children are forked, do their part and are killed with SIGKILL.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini_mgr/dialect/ini_mgr_document.h"
#include "foundation/osdep/path_parts.h"
#include "foundation/osdep/temporary_file.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "support/child_process.h"
#include "support/temp_root.h"

namespace {

constexpr char k_Directory[] = "/c/zq-rt/system";

std::vector<std::string> temporaryFiles(const vks_test::TempRoot& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.hostPath(k_Directory))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ini$$", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A child that creates a temporary file of the directory, holds it as a
// writer in the middle of its save does, reports, and waits to be killed.
pid_t forkHoldingWriter(int* ready) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        PathParts parts;
        TemporaryFile file;
        const bool held = splitPathParts("/c/zq-rt/system/vks.vkr", &parts) &&
                          createTemporaryFile(parts, &file) == TemporaryFileFailure::None;
        const char report = held ? '1' : '0';
        if (write(fds[1], &report, 1) != 1) _exit(1);
        sleep(60);  // bounded: the parent kills it long before
        _exit(0);
    }
    close(fds[1]);
    *ready = fds[0];
    return child;
}

TEST(KilledWriters, TheirTemporaryFilesAreReclaimedAndLiveOnesAreNot) {
    vks_test::TempRoot root;
    int ready = -1;
    const pid_t child = forkHoldingWriter(&ready);
    ASSERT_GT(child, 0);
    char report = 0;
    ASSERT_EQ(read(ready, &report, 1), 1);
    close(ready);
    ASSERT_EQ(report, '1');
    EXPECT_EQ(temporaryFiles(root), std::vector<std::string>{"ini$$0.TMP"});

    // While the writer lives, saves of the directory pass its name by.
    {
        CvksIniMgr mgr("/c/zq-rt/system/zul.ini", false, nullptr, false);
        mgr.SetValue("S", "k", "v", 0);
        EXPECT_EQ(mgr.Save(), S_OK);
    }
    EXPECT_EQ(temporaryFiles(root), std::vector<std::string>{"ini$$0.TMP"});

    ASSERT_NE(vks_test::killAndReap(child), vks_test::k_notEnded);
    EXPECT_EQ(temporaryFiles(root), std::vector<std::string>{"ini$$0.TMP"});

    // The first save after its death takes the name back.
    IniHandle* doc = IniNew(0);
    ASSERT_NE(doc, nullptr);
    IniSetOutputOptions(doc, 80, 0, 0, 1);
    ASSERT_EQ(IniSetRawString(doc, "s", "k", "v"), 1);
    EXPECT_EQ(IniWriteFile(doc, "/c/zq-rt/system/vks.vkr"), 0);
    IniDispose(doc);
    EXPECT_TRUE(temporaryFiles(root).empty());
    EXPECT_EQ(root.readFile("/c/zq-rt/system/zul.ini"), "[S]\nk = v\n");
}

// A file of a few kilobytes, so that a kill often lands in the middle of
// writing it.
const std::string k_Pad(1000, 'p');
constexpr int k_Pads = 6;

std::string generation(uint32_t n) {
    std::string text = "[S]\nGeneration = " + std::to_string(n) + "\n";
    for (int i = 0; i < k_Pads; ++i) text += "Pad" + std::to_string(i) + " = \"" + k_Pad + "\"\n";
    return text;
}

// The content of a settings file after a kill: some generation, complete.
bool isCompleteGeneration(const std::string& bytes) {
    IniMgrSections sections;
    if (iniMgrRead(bytes.data(), bytes.size(), sections) != S_OK) return false;
    const auto entry = sections["S"].find("Generation");
    if (entry == sections["S"].end()) return false;
    return bytes == generation(static_cast<uint32_t>(std::stoul(entry->second.value)));
}

// A child that saves new generations of a settings file as fast as it can,
// each through its own manager, until it is killed.
pid_t forkSavingLoop(const char* path) {
    const pid_t child = fork();
    if (child == 0) {
        for (uint32_t n = 1; n < 1000000; ++n) {
            CvksIniMgr mgr(path, false, nullptr, false);
            mgr.SetValue("S", "Generation", std::to_string(n).c_str(), 0);
            mgr.Save();
        }
        _exit(0);
    }
    return child;
}

// Killed at random moments, a saving child leaves the file either as it was
// or as it became, complete, and at most its one temporary file, which the
// next save of the directory takes back.
TEST(KilledWriters, ASettingsFileSurvivesItsWriterBeingKilledAnywhere) {
    vks_test::TempRoot root;
    std::mt19937 random(std::random_device{}());
    constexpr int k_Rounds = 12;
    // One file for every round: a child is mostly killed while it holds the
    // file's lock, and the next round's manager takes that lock over.
    const std::string path = "/c/zq-rt/system/crash.ini";
    for (int round = 0; round < k_Rounds; ++round) {
        {
            CvksIniMgr mgr(path.c_str(), false, nullptr, false);
            mgr.SetValue("S", "Generation", "0", 0);
            for (int i = 0; i < k_Pads; ++i) {
                mgr.SetValue("S", ("Pad" + std::to_string(i)).c_str(), k_Pad.c_str(), 1);
            }
            ASSERT_EQ(mgr.Save(), S_OK);
        }
        const pid_t child = forkSavingLoop(path.c_str());
        ASSERT_GT(child, 0);
        usleep(1000 + random() % 40000);
        ASSERT_NE(vks_test::killAndReap(child), vks_test::k_notEnded);

        const std::string bytes = root.readFile(path);
        EXPECT_TRUE(isCompleteGeneration(bytes))
            << "round " << round << ": " << bytes.substr(0, 40);
        EXPECT_LE(temporaryFiles(root).size(), 1u) << "round " << round;
        EXPECT_FALSE(root.exists(path + ".bad"));
    }
    {
        CvksIniMgr mgr("/c/zq-rt/system/after.ini", false, nullptr, false);
        EXPECT_EQ(mgr.Save(), S_OK);
    }
    EXPECT_TRUE(temporaryFiles(root).empty());
}

}  // namespace
