// The commands that look change nothing: run against a system directory
// whose vks.vkr lags behind its product files (and against one that has
// none yet), each leaves every file's bytes, mode and time as they were,
// creates no file and takes no lock.  The runs are made in a child in a
// user and mount namespace of its own with a private /dev/shm, so that a
// lock the module took would be seen there and nowhere else; where such
// namespaces are unavailable (under an emulator, in some containers) the
// test is skipped.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/private_mount.h"
#include "tool_root.h"

namespace vks_test {
namespace {

namespace fs = std::filesystem;

constexpr int k_SkipLooking = 77;

// Every entry below a directory, with its kind, mode and modification time
// to the nanosecond, and a regular file's bytes.
// The report of the child is left out.
constexpr char k_Report[] = "looking-report";

std::map<std::string, std::string> entriesWithModesAndTimes(const ToolRoot& root) {
    std::map<std::string, std::string> entries;
    const fs::path directory = root.root();
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        struct stat status {};
        if (entry.path().filename() == k_Report || lstat(entry.path().c_str(), &status) != 0)
            continue;
        std::string described = std::to_string(status.st_mode) + " " +
                                std::to_string(status.st_mtim.tv_sec) + "." +
                                std::to_string(status.st_mtim.tv_nsec);
        const std::string name = "/" + fs::relative(entry.path(), directory).string();
        if (S_ISREG(status.st_mode)) described += " " + root.files().readFile(name);
        entries[name] = described;
    }
    return entries;
}

const std::vector<std::vector<std::string>> k_LookingCommands = {
    {"components"},
    {"--json", "components", "--type", "dictionary"},
    {"component", "motiondd"},
    {"--json", "component", "790F6A90-E0D8-11D3-AA15-005004D131EE"},
    {"settings", "client"},
    {"--json", "settings", "client", "--storage", "line2"},
    {"identity"},
    {"--json", "identity"},
    {"check"},
    {"--json", "check", "--strict"},
    {"merge", "--dry-run"},
    {"graph"},
    {"resource", "motiondd.out", "DisplayName"},
    {"trace"},
    {"--json", "trace"},
    {"previous", "list"},
    {"binding", "object-expert", "{359D77E9-8FFC-47EA-A7CD-F4AA0928A5A6}"},
    {"--json", "binding", "resource-expert", "cfb0cfcd-1205-4e4b-b2b3-abe221b2a2cc"},
    {"settings", "server"},
    {"--json", "settings", "server", "--file", "typo", "--index", "5"},
    {"cookie"},
    {"--json", "cookie"},
    {"url"},
    {"--json", "url"},
    // Over several roots and two, each root in a child of its own; "{root}"
    // is the root's directory.
    {"--root", "{root}", "check"},
    {"--root", "{root}", "--json", "components", "--product", "motion.vkr", "-o", "name", "m*"},
    {"diff", "{root}", "{root}"},
};

// The runs of every looking command in a child of its own namespaces; what
// changed, one line per command and entry, or the skip status.
int lookInPrivateNamespace(const ToolRoot& root, const fs::path& report) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!enterPrivateMountNamespace() || !mountTmpfs("/dev/shm", "size=1m"))
            _exit(k_SkipLooking);
        std::ofstream out(report);
        for (std::vector<std::string> command : k_LookingCommands) {
            std::replace(command.begin(), command.end(), std::string("{root}"), root.root());
            std::string words;
            for (const std::string& word : command) words += " " + word;
            const std::map<std::string, std::string> before = entriesWithModesAndTimes(root);
            const ToolRun run = root.run(command);
            // check answers 3 for what it found.
            if (run.status == 2 || run.status > 3)
                out << words << ": exit " << run.status << " " << run.err << "\n";
            const std::map<std::string, std::string> after = entriesWithModesAndTimes(root);
            for (const auto& [name, described] : after) {
                const auto was = before.find(name);
                if (was == before.end()) out << words << ": created " << name << "\n";
                else if (was->second != described) out << words << ": changed " << name << "\n";
            }
            for (const auto& [name, described] : before) {
                if (after.count(name) == 0) out << words << ": removed " << name << "\n";
            }
            for (const auto& entry : fs::directory_iterator("/dev/shm")) {
                out << words << ": left " << entry.path().string() << "\n";
                fs::remove(entry.path());
            }
        }
        out.close();
        _exit(0);
    }
    const int code = exitCodeWithin(child, k_testBoundMs);
    return code >= 0 ? code : 128;
}

void layLaggingSystem(const ToolRoot& root) {
    root.layExampleSystem();
    for (const auto& entry : fs::directory_iterator(root.files().hostPath("/c/zq-rt/system"))) {
        if (entry.path().extension() == ".vkr")
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    ASSERT_EQ(root.run({"merge"}).status, 0);
    // A product reinstalled since and one removed: vks.vkr is two behind.
    fs::last_write_time(root.files().hostPath(root.systemFile("io.vkr")),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::remove(root.files().hostPath(root.systemFile("safety.vkr")));
}

struct LookingCase {
    const char* what;
    void (*lay)(const ToolRoot&);
};

const LookingCase k_States[] = {
    {"vks.vkr behind its products", &layLaggingSystem},
    {"no vks.vkr yet", [](const ToolRoot& root) { root.layExampleSystem(); }},
};

TEST(ToolLooking, ChangesNoByteModeOrTimeCreatesNoFileAndTakesNoLock) {
    for (const LookingCase& state : k_States) {
        SCOPED_TRACE(state.what);
        ToolRoot root;
        state.lay(root);
        const fs::path report = fs::path(root.root()) / k_Report;
        const int status = lookInPrivateNamespace(root, report);
        if (status == k_SkipLooking)
            GTEST_SKIP() << "no user and mount namespace for a mount of our own here";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(root.files().readFile(std::string("/") + k_Report), "");
        fs::remove(report);
    }
}

TEST(ToolLooking, SaysWhereTheFileLagsBehindTheNextStart) {
    ToolRoot root;
    layLaggingSystem(root);
    const ToolRun run = root.run({"components"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "vkstool: vks.vkr is 2 products behind; `vkstool merge` writes it\n");
    // The gone product's dictionary is no longer listed, as after a start.
    EXPECT_EQ(run.out.find("safetydd"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("iodd"), std::string::npos) << run.out;
    const ToolRun json = root.run({"--json", "components"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["registration_file"],
              nlohmann::json({{"behind", 2}, {"would_create", false}}));

    ASSERT_EQ(root.run({"merge"}).status, 0);
    const ToolRun merged = root.run({"components"});
    EXPECT_EQ(merged.err, "");
    EXPECT_EQ(merged.out, run.out);
}

// The experts of a binding class are those the next start would index,
// from the products it would merge, while vks.vkr is not there yet.
TEST(ToolLooking, BindingAnswersAsTheNextStartWouldIndex) {
    ToolRoot root;
    root.layExampleSystem();
    const ToolRun run =
        root.run({"--json", "binding", "object-expert", "{359D77E9-8FFC-47EA-A7CD-F4AA0928A5A6}"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json answer = nlohmann::json::parse(run.out);
    ASSERT_EQ(answer["experts"].size(), 2u) << answer;
    EXPECT_EQ(answer["experts"][0]["name"], "AxisExpert");
    EXPECT_EQ(answer["registration_file"], nlohmann::json({{"behind", 3}, {"would_create", true}}))
        << answer;
    EXPECT_FALSE(root.files().exists(root.systemFile("vks.vkr")));

    const ToolRun table =
        root.run({"binding", "object-expert", "{359D77E9-8FFC-47EA-A7CD-F4AA0928A5A6}"});
    EXPECT_EQ(table.err, "vkstool: vks.vkr does not exist yet; `vkstool merge` creates it\n");
    // After the merge the answer is the registrar's own.
    ASSERT_EQ(root.run({"merge"}).status, 0);
    const ToolRun merged =
        root.run({"--json", "binding", "object-expert", "{359D77E9-8FFC-47EA-A7CD-F4AA0928A5A6}"});
    EXPECT_EQ(nlohmann::json::parse(merged.out)["experts"], answer["experts"]);
}

}  // namespace
}  // namespace vks_test
