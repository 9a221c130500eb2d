// Several processes constructing the registrar over one system directory at
// once, each more than once, as the modules of a starting store do.  Each
// merges the product files and writes the registration file after each;
// whatever order their writes take, every construction must see every
// component, the file must end whole and exactly as one construction alone
// writes it, no temporary file may be left, and every process must end
// within its time.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "registrar/linux_registrar.h"
#include "support/child_process.h"
#include "support/system_directory.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

constexpr int k_Processes = 4;
constexpr int k_ConstructionsEach = 3;
constexpr int k_Products = 24;
constexpr int k_DeadlineSeconds = 120;
// The products' dictionaries and the store's own.
constexpr uint32_t k_Dictionaries = k_Products + 1;

void writeProducts(vks_test::SystemDirectory& dir) {
    for (int p = 0; p < k_Products; ++p) {
        const std::string dd = "dd" + std::to_string(p);
        dir.writeProduct("product" + std::to_string(p) + ".vkr",
                         "[ZULComponents]\n" + dd + "=" + dd + "\n[" + dd +
                             "]\nIdentifier={D00000" + std::to_string(10 + p) +
                             "-0000-0000-0000-000000000000}\nFileName=" + dd +
                             "\nSchemaVersion=1\nHelp=\"" + std::string(300, 'h') + "\"\n",
                         vks_test::k_Billennium + p);
    }
}

// The dictionaries a fresh registrar holds.
uint32_t dictionariesOfANewRegistrar() {
    CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(u"/c/zq-rt/system/vks.vkr");
    registrar->AddRef();
    IvksEnumComponent* enumerator = nullptr;
    uint32_t count = 0;
    if (registrar->EnumComponents(vksDataDictionary, &enumerator) == S_OK) {
        _vksComponent2 record;
        ULONG fetched = 0;
        while (enumerator->Next(1, &record, &fetched) == S_OK && fetched == 1) {
            vksutilsFreeComponent2(&record);
            ++count;
        }
        enumerator->Release();
    }
    registrar->Release();
    return count;
}

TEST(ConcurrentConstruction, ProcessesConvergeOnOneWholeFile) {
    std::string reference;
    {
        vks_test::SystemDirectory dir;
        writeProducts(dir);
        ASSERT_EQ(dictionariesOfANewRegistrar(), k_Dictionaries);
        reference = dir.registration();
    }
    vks_test::SystemDirectory dir;
    writeProducts(dir);
    fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < k_Processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int wrong = 0;
            for (int c = 0; c < k_ConstructionsEach; ++c) {
                if (dictionariesOfANewRegistrar() != k_Dictionaries) ++wrong;
            }
            zqrtSemUnlinkAll();
            _exit(wrong);
        }
        children.push_back(child);
    }
    const auto deadline = start + std::chrono::seconds(k_DeadlineSeconds);
    for (pid_t child : children) {
        const int status = vks_test::reapBefore(child, deadline);
        if (status == vks_test::k_notEnded) {
            ADD_FAILURE() << "a constructing process did not end";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a construction saw another number of dictionaries";
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(dir.registration(), reference);
    EXPECT_TRUE(dir.root().temporaryFiles().empty());
    printf("concurrent construction: %d processes x %d constructions over %d products in %.2f s\n",
           k_Processes, k_ConstructionsEach, k_Products, seconds);
}

}  // namespace
