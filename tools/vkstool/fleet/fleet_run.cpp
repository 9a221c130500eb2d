#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "fleet.h"
#include "root_children.h"
#include "vkstool/failure.h"
#include "vkstool/output/output.h"
#include "vkstool/output/printable_text.h"
#include "vkstool/run_on_root.h"

namespace vkstool {

namespace {

constexpr unsigned k_MostChildrenAtOnce = 8;
constexpr char k_ErrorMark[] = "vkstool: ";

unsigned childrenAtOnce(size_t roots) {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    unsigned most = processors > 0 ? static_cast<unsigned>(processors) : 1;
    if (most > k_MostChildrenAtOnce) most = k_MostChildrenAtOnce;
    return roots < most ? static_cast<unsigned>(roots) : most;
}

int rank(int status) {
    switch (status) {
        case k_ExitSuccess:
            return 0;
        case k_ExitFindings:
            return 1;
        case k_ExitFailure:
            return 2;
        case k_ExitUsage:
            return 3;
    }
    return 2;
}

std::string plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string findingsSummary(const Json& findings) {
    size_t errors = 0, warnings = 0, notes = 0;
    for (const Json& finding : findings) {
        const std::string severity = finding.value("severity", "");
        if (severity == "error") ++errors;
        else if (severity == "warning") ++warnings;
        else ++notes;
    }
    if (errors + warnings + notes == 0) return "nothing to report";
    return plural(errors, "error", "errors") + ", " + plural(warnings, "warning", "warnings") +
           ", " + plural(notes, "note", "notes");
}

std::string answerSummary(const Json& answer) {
    std::string summary;
    if (answer.contains("findings")) summary = findingsSummary(answer["findings"]);
    if (answer.contains("components"))
        summary = plural(answer["components"].size(), "component", "components");
    const Json lag = answer.value("registration_file", Json::object());
    if (lag.is_object() && lag.value("behind", 0) > 0)
        summary += "; vks.vkr is " + plural(lag.value("behind", 0), "product", "products") +
                   " behind";
    return summary;
}

struct RootSummary {
    int status;
    std::string state;  // ok, findings, failed, usage, crashed
    std::string summary;
    Json answer;
};

RootSummary summarize(const RootRun& run) {
    RootSummary summary{run.crashed() ? k_ExitFailure : run.status, "", "", nullptr};
    if (run.crashed()) {
        summary.state = "crashed";
        summary.summary = std::string("ended by signal ") + std::to_string(run.signal) + " (" +
                          strsignal(run.signal) + ")";
        return summary;
    }
    summary.answer = Json::parse(run.out, nullptr, false);
    if (summary.answer.is_discarded()) summary.answer = nullptr;
    switch (summary.status) {
        case k_ExitSuccess:
            summary.state = "ok";
            break;
        case k_ExitFindings:
            summary.state = "findings";
            break;
        case k_ExitUsage:
            summary.state = "usage";
            break;
        default:
            summary.state = "failed";
            break;
    }
    if (summary.answer.is_object()) summary.summary = answerSummary(summary.answer);
    const bool looked = summary.status == k_ExitSuccess || summary.status == k_ExitFindings;
    const std::string diagnostic = looked ? "" : lastDiagnostic(run);
    if (!diagnostic.empty()) summary.summary += (summary.summary.empty() ? "" : "; ") + diagnostic;
    return summary;
}

}  // namespace

std::string lastDiagnostic(const RootRun& run) {
    const std::vector<std::string> lines = linesOf(run.err);
    if (lines.empty()) return "";
    const std::string& last = lines.back();
    return last.rfind(k_ErrorMark, 0) == 0 ? last.substr(sizeof k_ErrorMark - 1) : last;
}

void forwardDiagnostics(const RootRun& run) {
    for (const std::string& line : linesOf(run.err))
        std::fprintf(stderr, "%s: %s\n", printable(run.root).c_str(), printable(line).c_str());
    std::fflush(stderr);
}

int answerInJson(const std::string& root, const std::string& command, const Action& action) {
    return runOnRoot(root, true, true, command, action);
}

int worseStatus(int first, int second) { return rank(second) > rank(first) ? second : first; }

bool takesSeveralRoots(const std::string& command) {
    return command == "check" || command == "components";
}

std::vector<std::string> rootsFromFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw UsageError("the list of roots " + path + " cannot be read");
    std::vector<std::string> roots;
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        roots.push_back(line.substr(start));
    }
    if (file.bad()) throw UsageError("the list of roots " + path + " cannot be read");
    if (roots.empty()) throw UsageError("the list of roots " + path + " names no root");
    return roots;
}

int runFleet(const std::string& command, const std::vector<std::string>& roots, Output& out,
             const Action& action) {
    const std::vector<RootRun> runs = runPerRoot(
        roots,
        [&command, &action](const std::string& root) {
            return answerInJson(root, command, action);
        },
        childrenAtOnce(roots.size()));

    int worst = k_ExitSuccess;
    std::vector<Row> rows;
    Json list = Json::array();
    for (const RootRun& run : runs) {
        const RootSummary summary = summarize(run);
        worst = worseStatus(worst, summary.status);
        rows.push_back({run.root, summary.state, std::to_string(summary.status), summary.summary});
        list.push_back(Json{{"root", run.root},
                            {"status", summary.status},
                            {"state", summary.state},
                            {"summary", summary.summary},
                            {"answer", summary.answer}});
        forwardDiagnostics(run);
    }
    Answer answer;
    answer.json = Json{{"status", worst}, {"roots", list}};
    answer.table({"ROOT", "STATE", "EXIT", "SUMMARY"}, rows, "no roots");
    out.render(answer);
    return worst;
}

RootlessAction& chosenRootlessAction() {
    static RootlessAction s_chosen;
    return s_chosen;
}

CLI::App* addRootlessCommand(CLI::App& parent, const std::string& name,
                             const std::string& description, RootlessAction action) {
    CLI::App* command = parent.add_subcommand(name, description);
    command->callback([action]() { chosenRootlessAction() = action; });
    return command;
}

}  // namespace vkstool
