#include "module_trace.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

#include <fmt/format.h>

#include "foundation/trace_file.h"
#include "vkstool/output/printable_text.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_host.h"

namespace vkstool {

namespace {

// The detail level; the severities below it are errors and warnings.
constexpr uint32_t k_DetailLevel = 3;
constexpr uint32_t k_WarningLevel = 2;

struct TraceState {
    std::mutex lock;
    std::string root;
    std::string traceFileBoard;
    uint32_t userWord = 0;
    bool userWordRead = false;
    FILE* caught = nullptr;
    long readUpTo = 0;
    std::string partialLine;
    std::vector<Diagnostic> seen;
    // Parts whose lines are left out, and whether only error lines.
    std::vector<std::pair<std::string, bool>> forgotten;
    size_t printedCount = 0;
    bool errorPrinted = false;
};

constexpr char k_ErrorSeverity[] = "error";

TraceState& state() {
    static TraceState s_state;
    return s_state;
}

// The user's word, read as the module reads it.
uint32_t readUserWord() {
    TraceState& s = state();
    if (!s.userWordRead) s.userWord = readTraceFile(s.traceFileBoard.c_str());
    s.userWordRead = true;
    return s.userWord;
}

// What the module's read of the trace-control file receives: the user's
// word with errors and warnings always on.
std::string answeredTraceFile() {
    uint32_t word = readUserWord();
    if ((word & 3) < k_WarningLevel) word = (word & ~3u) | k_WarningLevel;
    return fmt::format("{} {}\n", word & 3, (word >> 4) & 0xFF);
}

std::string boardPaths(const std::string& text) {
    const std::string& root = state().root;
    if (root.empty()) return text;
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(root + "/"); at != std::string::npos;
         at = text.find(root + "/", from)) {
        result.append(text, from, at - from);
        from = at + root.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

// The module's text as the user sees it: board paths, and no byte that
// would not print.
std::string shown(const std::string& message) { return printable(boardPaths(message)); }

// "file(line) : trace 0 thread: message" as the module writes it; the
// message alone, or the whole line when it has another shape.
std::string messageOf(const std::string& line) {
    const size_t marker = line.find(" : trace ");
    if (marker == std::string::npos) return line;
    const size_t colon = line.find(": ", marker + 9);
    return colon == std::string::npos ? line : line.substr(colon + 2);
}

std::string severityOf(const std::string& message, uint32_t userWord) {
    if (strncasecmp(message.c_str(), "error", 5) == 0) return k_ErrorSeverity;
    if (strncasecmp(message.c_str(), "warning", 7) == 0) return "warning";
    // Without a word of its own a line is a warning, unless the user's own
    // level lets details through, when it may be one.
    return (userWord & 3) >= k_DetailLevel ? "trace" : "warning";
}

// The message without the "Error:" or "Warning:" that the tool's own
// severity word replaces.
std::string withoutSeverityWord(const std::string& message) {
    for (const char* word : {"error:", "warning:"}) {
        const size_t length = strlen(word);
        if (strncasecmp(message.c_str(), word, length) == 0) {
            const size_t start = message.find_first_not_of(' ', length);
            return start == std::string::npos ? std::string() : message.substr(start);
        }
    }
    return message;
}

// Takes one line; the caller holds the lock.
void note(const std::string& severity, const std::string& message) {
    if (message.empty()) return;
    Diagnostic diagnostic{severity, shown(withoutSeverityWord(message))};
    for (const auto& [part, errorsOnly] : state().forgotten) {
        if ((!errorsOnly || severity == k_ErrorSeverity) &&
            diagnostic.text.find(part) != std::string::npos)
            return;
    }
    for (const Diagnostic& known : state().seen) {
        if (known.text == diagnostic.text) return;
    }
    state().seen.push_back(diagnostic);
}

}  // namespace

void catchModuleTrace() {
    TraceState& s = state();
    s.root = zqrtRoot();
    s.traceFileBoard = std::string(k_SystemDirectory) + k_TraceFileName;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const std::string answer = answeredTraceFile();
        // Without the answer the module reads the file as it is.
        zqrtAnswerReads(s.traceFileBoard.c_str(), answer.data(), answer.size());
    }
    fflush(stdout);
    s.caught = tmpfile();
    if (s.caught == nullptr || dup2(fileno(s.caught), STDOUT_FILENO) < 0) {
        // Without a file to catch them in, the module's lines reach standard
        // error as they are.
        if (s.caught != nullptr) fclose(s.caught);
        s.caught = nullptr;
    }
}

uint32_t userTraceWord() {
    std::lock_guard<std::mutex> guard(state().lock);
    return readUserWord();
}

std::string collectModuleTrace() {
    fflush(stdout);
    // The severity of a line may depend on the user's word; read it first.
    const uint32_t userWord = userTraceWord();
    TraceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.caught == nullptr) return "";
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = pread(fileno(s.caught), buffer, sizeof buffer, s.readUpTo)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
        s.readUpTo += got;
    }
    std::string pending = s.partialLine + text;
    size_t from = 0;
    for (size_t end = pending.find('\n'); end != std::string::npos;
         end = pending.find('\n', from)) {
        const std::string message = messageOf(pending.substr(from, end - from));
        note(severityOf(message, userWord), message);
        from = end + 1;
    }
    s.partialLine = pending.substr(from);
    return text;
}

void noteReaderLine(uint32_t level, const char* message) {
    if (message == nullptr) return;
    const uint32_t severity = level & 3;
    if (severity == k_DetailLevel && (userTraceWord() & 3) < k_DetailLevel) return;
    std::string text(message);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::lock_guard<std::mutex> guard(state().lock);
    note(severity == 1 ? k_ErrorSeverity : severity == 2 ? "warning" : "trace", text);
}

std::vector<Diagnostic> diagnostics() {
    collectModuleTrace();
    std::lock_guard<std::mutex> guard(state().lock);
    return state().seen;
}

static void forget(const std::string& part, bool errorsOnly) {
    collectModuleTrace();
    TraceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.forgotten.emplace_back(part, errorsOnly);
    for (size_t at = s.printedCount; at < s.seen.size();) {
        if ((!errorsOnly || s.seen[at].severity == k_ErrorSeverity) &&
            s.seen[at].text.find(part) != std::string::npos) {
            s.seen.erase(s.seen.begin() + static_cast<long>(at));
        } else {
            ++at;
        }
    }
}

void forgetErrorsAbout(const std::string& part) { forget(part, true); }

void forgetLinesAbout(const std::string& part) { forget(part, false); }

Json diagnosticsJson() {
    Json list = Json::array();
    for (const Diagnostic& diagnostic : diagnostics())
        list.push_back(Json{{"severity", diagnostic.severity}, {"message", diagnostic.text}});
    return list;
}

void printDiagnostics() {
    collectModuleTrace();
    TraceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (; s.printedCount < s.seen.size(); ++s.printedCount) {
        const Diagnostic& diagnostic = s.seen[s.printedCount];
        fprintf(stderr, "vkstool: %s: %s\n", diagnostic.severity.c_str(), diagnostic.text.c_str());
        if (diagnostic.severity == k_ErrorSeverity) s.errorPrinted = true;
    }
    fflush(stderr);
}

bool errorPrinted() {
    TraceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.errorPrinted;
}

}  // namespace vkstool
