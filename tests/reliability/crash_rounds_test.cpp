// The registration file's writer killed with SIGKILL at random moments: a
// child saves new generations of a registration-like document through the
// INI library, alternating both settings of its temporary-file option, until
// it is killed.  After every round the file reads without a fault and holds
// one generation complete, the old one or a newer one, never a mixture; the
// one temporary file a killed save may leave is taken back by the next save.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "ini/ini.h"
#include "support/child_process.h"
#include "support/temp_root.h"

namespace {

constexpr char k_Registration[] = "/c/zq-rt/system/vks.vkr";
constexpr int k_Components = 40;
constexpr int k_Rounds = 30;

std::string padOf(uint32_t generation, int component) {
    return std::to_string(generation) + "-" + std::to_string(component) + std::string(200, 'p');
}

IniHandle* generationDocument(uint32_t generation) {
    IniHandle* doc = IniNew(1);
    if (doc == nullptr) return nullptr;
    IniSetUInt32(doc, "Registration", "Generation", generation);
    for (int c = 0; c < k_Components; ++c) {
        IniSetString(doc, ("Component" + std::to_string(c)).c_str(), "BINDING_CLASSES",
                     padOf(generation, c).c_str());
    }
    return doc;
}

// The generation the file holds whole, or -1 when it is damaged.
long completeGeneration() {
    IniHandle* doc = IniNew(1);
    long answer = -1;
    uint32_t generation = 0;
    if (IniReadFile(doc, k_Registration) == 0 && IniGetFirstErrorLine(doc) == -1 &&
        IniGetUInt32(doc, "Registration", "Generation", &generation) == 1 &&
        IniGetNumSections(doc) == k_Components + 1) {
        answer = generation;
        for (int c = 0; c < k_Components && answer >= 0; ++c) {
            const char* text = nullptr;
            if (IniGetString(doc, ("Component" + std::to_string(c)).c_str(), "BINDING_CLASSES",
                             &text) != 1 ||
                padOf(generation, c) != text) {
                answer = -1;
            }
        }
    }
    IniDispose(doc);
    return answer;
}

pid_t forkSavingLoop(uint32_t from) {
    const pid_t child = fork();
    if (child == 0) {
        for (uint32_t n = from; n < from + 1000000; ++n) {
            IniHandle* doc = generationDocument(n);
            IniSetOutputOptions(doc, 80, '0', 0, n % 2);
            IniWriteFile(doc, k_Registration);
            IniDispose(doc);
        }
        _exit(0);
    }
    return child;
}

TEST(CrashRounds, TheRegistrationFileIsAlwaysOneWholeGeneration) {
    vks_test::TempRoot root;
    {
        IniHandle* doc = generationDocument(1);
        ASSERT_EQ(IniWriteFile(doc, k_Registration), 0);
        IniDispose(doc);
    }
    std::mt19937 random(std::random_device{}());
    long last = 1;
    int advanced = 0;
    for (int round = 0; round < k_Rounds; ++round) {
        const pid_t child = forkSavingLoop(static_cast<uint32_t>(last) + 1);
        ASSERT_GT(child, 0);
        usleep(500 + random() % 30000);
        ASSERT_NE(vks_test::killAndReap(child), vks_test::k_notEnded);

        const long generation = completeGeneration();
        ASSERT_GE(generation, last) << "round " << round << ": the file is damaged or went back";
        if (generation > last) ++advanced;
        last = generation;
        EXPECT_LE(static_cast<int>(root.temporaryFiles().size()), 1) << "round " << round;
    }
    // The next save takes back what a killed one left.
    IniHandle* doc = generationDocument(static_cast<uint32_t>(last) + 1);
    EXPECT_EQ(IniWriteFile(doc, k_Registration), 0);
    IniDispose(doc);
    EXPECT_EQ(static_cast<int>(root.temporaryFiles().size()), 0);
    EXPECT_EQ(completeGeneration(), last + 1);
    printf("registration file crash rounds: %d survived, %d of them after new saves\n", k_Rounds,
           advanced);
}

}  // namespace
