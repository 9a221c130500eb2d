// A process merging a directory of products is killed at random moments.
// Whenever it dies the registration file is complete, the old document or a
// newer one; temporary files do not pile up; and the next construction
// converges to the same file as a run that was never interrupted.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "ini/ini.h"
#include "registrar/linux_registrar.h"
#include "support/child_process.h"
#include "support/system_directory.h"

namespace {

constexpr int k_Products = 40;
constexpr int k_ComponentsPerProduct = 5;
constexpr int k_Kills = 25;

void writeProducts(vks_test::SystemDirectory& dir) {
    for (int p = 0; p < k_Products; ++p) {
        std::string text = "[ZULComponents]\n";
        std::string sections;
        for (int c = 0; c < k_ComponentsPerProduct; ++c) {
            const std::string name = "p" + std::to_string(p) + "c" + std::to_string(c);
            text += name + "=" + name + "\n";
            sections += "[" + name + "]\nIdentifier={" + std::to_string(10000000 + p * 10 + c) +
                        "-0000-0000-0000-000000000000}\nFileName=" + name + "\n" +
                        (c == 0 ? "SchemaVersion=1\n" : "PnP=x\n") + "Help=\"" +
                        std::string(120, 'h') + "\"\n";
        }
        dir.writeProduct("product" + std::to_string(p) + ".vkr", text + sections,
                         vks_test::k_Billennium + p);
    }
}

void constructOnce() {
    CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(u"/c/zq-rt/system/vks.vkr");
    registrar->AddRef();
    registrar->Release();
}

int temporaryFiles(const vks_test::SystemDirectory& dir) {
    int count = 0;
    for (const std::string& name : dir.names()) count += name.rfind("ini$$", 0) == 0;
    return count;
}

// A registration file as a killed writer may leave it: absent (never
// written) or a whole document that reads without a malformed line and
// ends with its last section's empty line.
void expectComplete(const vks_test::SystemDirectory& dir, int kill) {
    const std::string bytes = dir.registration();
    if (bytes.empty()) return;
    ASSERT_GE(bytes.size(), 4u) << "kill " << kill;
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n") << "kill " << kill;
    IniHandle* document = IniNew(1);
    EXPECT_EQ(IniReadFile(document, vks_test::k_RegistrationFile), 0) << "kill " << kill;
    EXPECT_EQ(IniGetFirstErrorLine(document), -1) << "kill " << kill;
    IniDispose(document);
}

TEST(InterruptedMerge, FileStaysWholeAndTheNextRunConverges) {
    std::string reference;
    std::chrono::microseconds duration{};
    {
        vks_test::SystemDirectory dir;
        writeProducts(dir);
        const auto start = std::chrono::steady_clock::now();
        constructOnce();
        duration = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        reference = dir.registration();
        ASSERT_FALSE(reference.empty());
    }

    vks_test::SystemDirectory dir;
    writeProducts(dir);
    std::mt19937 random(1224);
    // Early moments, so that most runs die part way and each goes on from
    // where the one before it was cut short.
    std::uniform_int_distribution<long> moment(0, duration.count() / 8);
    int interrupted = 0;
    for (int kill = 0; kill < k_Kills; ++kill) {
        fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constructOnce();
            _exit(0);
        }
        usleep(static_cast<useconds_t>(moment(random)));
        const int status = vks_test::killAndReap(child);
        ASSERT_NE(status, vks_test::k_notEnded);
        interrupted += WIFSIGNALED(status) ? 1 : 0;
        expectComplete(dir, kill);
        // At most the one temporary file of the write that was cut short:
        // the next write takes over what a dead writer left.
        EXPECT_LE(temporaryFiles(dir), 1) << "kill " << kill;
    }
    EXPECT_GT(interrupted, 0);

    constructOnce();
    EXPECT_EQ(dir.registration(), reference);
    EXPECT_EQ(temporaryFiles(dir), 0);
}

}  // namespace
