// vkstool over 10 to 10,000 product files, timed as a whole process from its
// start to its exit, as an installer or a maintainer runs it: `components`
// (the first run merges every product into a new registration file, the
// second finds nothing changed), and `check` and `merge --dry-run`, which
// run the same merge in memory, over a base not merged yet and over one
// merged and unchanged.  Each grows with the base as `components` does.
// What they print goes to /dev/null.

#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "installed_base.h"

extern char** environ;

namespace construction_bench {

namespace {

constexpr int k_ToolProducts = 10000;
constexpr int k_FewestProducts = 10;

// The environment of this process with ZQRT_ROOT naming the base's root.
std::vector<std::string> environmentFor(const InstalledBase& base) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (strncmp(*variable, "ZQRT_ROOT=", 10) != 0) variables.emplace_back(*variable);
    }
    variables.push_back("ZQRT_ROOT=" + base.hostRoot());
    return variables;
}

// Runs the tool with the arguments to its exit; false when it could not
// start or failed.  check's findings (exit status 1: the base has no
// module files) are an answer, not a failure.
bool runTool(std::vector<std::string> environment, std::vector<std::string> arguments) {
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(&variable[0]);
    envp.push_back(nullptr);
    char program[] = VKSTOOL_PROGRAM;
    std::vector<char*> argv{program};
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    const bool findingsAnswer = arguments.front() == "check";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) &&
           (WEXITSTATUS(status) == 0 || (findingsAnswer && WEXITSTATUS(status) == 1));
}

bool runComponents(const std::vector<std::string>& environment) {
    return runTool(environment, {"components"});
}

void toolRuns(benchmark::State& state, bool firstMerge) {
    const InstalledBase& base = InstalledBase::ofProducts(static_cast<int>(state.range(0)));
    const std::string file = base.registrationFile();
    const std::vector<std::string> environment = environmentFor(base);
    unlink(file.c_str());
    if (!firstMerge && !runComponents(environment)) state.SkipWithError("vkstool failed");
    for (auto _ : state) {
        if (firstMerge) {
            state.PauseTiming();
            unlink(file.c_str());
            state.ResumeTiming();
        }
        if (!runComponents(environment)) {
            state.SkipWithError("vkstool failed");
            break;
        }
    }
}

void ToolFirstMerge(benchmark::State& state) { toolRuns(state, true); }
void ToolUnchangedMerge(benchmark::State& state) { toolRuns(state, false); }

// Beside the in-process constructions of the same base, in their groups.
BENCHMARK(ToolFirstMerge)
    ->Name("FirstMerge_vkstool components")
    ->RangeMultiplier(10)
    ->Range(k_FewestProducts, k_ToolProducts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ToolUnchangedMerge)
    ->Name("UnchangedMerge_vkstool components")
    ->RangeMultiplier(10)
    ->Range(k_FewestProducts, k_ToolProducts)
    ->Unit(benchmark::kMillisecond);

// A looking command over the base: not merged yet (no registration file),
// or merged and unchanged.
void lookingRuns(benchmark::State& state, bool merged, const std::vector<std::string>& arguments) {
    const InstalledBase& base = InstalledBase::ofProducts(static_cast<int>(state.range(0)));
    const std::string file = base.registrationFile();
    const std::vector<std::string> environment = environmentFor(base);
    unlink(file.c_str());
    if (merged && !runComponents(environment)) state.SkipWithError("vkstool failed");
    for (auto _ : state) {
        if (!runTool(environment, arguments)) {
            state.SkipWithError("vkstool failed");
            break;
        }
    }
}

void ToolCheckNotMerged(benchmark::State& state) { lookingRuns(state, false, {"check"}); }
void ToolCheckUnchanged(benchmark::State& state) { lookingRuns(state, true, {"check"}); }
void ToolDryRunNotMerged(benchmark::State& state) {
    lookingRuns(state, false, {"merge", "--dry-run"});
}
void ToolDryRunUnchanged(benchmark::State& state) {
    lookingRuns(state, true, {"merge", "--dry-run"});
}

BENCHMARK(ToolCheckNotMerged)
    ->Name("FirstMerge_vkstool check")
    ->RangeMultiplier(10)
    ->Range(k_FewestProducts, k_ToolProducts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ToolCheckUnchanged)
    ->Name("UnchangedMerge_vkstool check")
    ->RangeMultiplier(10)
    ->Range(k_FewestProducts, k_ToolProducts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ToolDryRunNotMerged)
    ->Name("FirstMerge_vkstool merge --dry-run")
    ->RangeMultiplier(10)
    ->Range(k_FewestProducts, k_ToolProducts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ToolDryRunUnchanged)
    ->Name("UnchangedMerge_vkstool merge --dry-run")
    ->RangeMultiplier(10)
    ->Range(k_FewestProducts, k_ToolProducts)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace construction_bench
