/*
 * Runs one action on a Tool and turns its outcome into an exit status. The root is selected first,
 * then standard output is taken over for the answer, and only then do the trace and write watches
 * start and the action run. On a normal return the answer is flushed, the diagnostics are printed
 * and the output is finished. An exception goes through finish instead, which closes the answer
 * with an error and prints the reason last.
 */
#include "run_on_root.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "failure.h"
#include "vkstool/commands/doctor_commands.h"
#include "vkstool/module/module_stdout.h"
#include "vkstool/module/module_trace.h"
#include "vkstool/module/reader_trace.h"
#include "vkstool/module/result_names.h"
#include "vkstool/module/write_watch.h"
#include "vkstool/output/printable_text.h"

namespace vkstool {

void printError(const std::string& message) {
    // Standard output is buffered apart from standard error, so it is flushed first to keep the
    // two in order.
    std::fflush(stdout);
    std::fprintf(stderr, "vkstool: %s\n", printable(message).c_str());
}

Json errorJson(const char* kind, const std::string& message) {
    const std::string mark = "error: ";
    // The kind already says that this is an error, so "error: no such root" is stored as "no such
    // root".
    const std::string text =
        message.compare(0, mark.size(), mark) == 0 ? message.substr(mark.size()) : message;
    return Json{{"kind", kind}, {"message", printable(text)}};
}

int runOnRoot(const std::string& root, bool json, bool headers, const std::string& command,
              const Action& action) {
    Tool tool;
    // Ends the command: the JSON document (with the error, when there is
    // one), then the line that says why it failed.
    auto finish = [&](int status, const Json& error, const std::string& line) {
        // A failure before setOutput leaves no Output to finish, so with --json a document with an
        // empty answer is written directly.
        if (tool.hasOutput()) {
            tool.out().finish(command, error);
            tool.out().flush();
        } else if (json) {
            writeDocument(stdout, jsonDocument(command, Json::object(), error));
        }
        printDiagnostics();
        if (!line.empty()) printError(line);
        return status;
    };
    try {
        tool.selectRoot(root);
        traceReadersToStandardError();
        // From here on the module may write; its standard output is stderr.
        tool.setOutput(std::make_unique<Output>(takeStandardOutput(), json, headers));
        catchModuleTrace();
        watchWrites();
        action(tool);
        // The answer reaches the terminal before the lines about it.
        bool written = tool.out().flush();
        // errno is copied at once, since the calls that follow may change it before the message is
        // built.
        int cause = errno;
        printDiagnostics();
        // An error the module raised means that something asked for was not done.
        const bool failed = errorPrinted();
        tool.out().finish(
            command, failed ? errorJson("failure", "the module raised an error (see \"warnings\")")
                            : Json(nullptr));
        // The second flush covers what finish added. It is skipped after a failed first one, so
        // that cause keeps the first error.
        if (written && !tool.out().flush()) {
            written = false;
            cause = errno;
        }
        if (!written) {
            printError(std::string("error: the answer could not be written to standard output (") +
                       std::strerror(cause) + ")");
            return k_ExitFailure;
        }
        return failed ? k_ExitFailure : k_ExitSuccess;
    } catch (const QuietExit& quiet) {
        // The command chose its own status, so no error is recorded and no line is printed.
        return finish(quiet.status, nullptr, "");
    } catch (const UsageError& error) {
        return finish(k_ExitUsage, errorJson("usage", error.what()), error.what());
    } catch (const NotSaved& error) {
        Json detail = errorJson("not-saved", error.what());
        detail["file"] = error.file();
        detail["cause"] = error.cause();
        return finish(k_ExitFailure, detail, error.what());
    } catch (const ModuleFailure& error) {
        Json detail = errorJson("module", error.what());
        detail["call"] = error.call();
        detail["result"] = resultName(error.result());
        return finish(k_ExitFailure, detail, error.what());
    } catch (const std::exception& error) {
        // Handlers are tried in order, so the specific types must stay above this general one.
        return finish(k_ExitFailure, errorJson("failure", error.what()), error.what());
    } catch (...) {
        return finish(k_ExitFailure, errorJson("failure", "unexpected failure"),
                      "unexpected failure");
    }
}

}  // namespace vkstool
