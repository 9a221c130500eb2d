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
#include "vkstool/module/write_watch.h"
#include "vkstool/output/printable_text.h"

namespace vkstool {

void printError(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "vkstool: %s\n", printable(message).c_str());
}

int runOnRoot(const std::string& root, bool json, bool headers, const Action& action) {
    Tool tool;
    try {
        tool.selectRoot(root);
        traceReadersToStandardError();
        // From here on the module may write; its standard output is stderr.
        tool.setOutput(std::make_unique<Output>(takeStandardOutput(), json, headers));
        catchModuleTrace();
        watchWrites();
        action(tool);
        if (!tool.out().flush()) {
            const int cause = errno;
            printDiagnostics();
            printError(std::string("error: the answer could not be written to standard output (") +
                       std::strerror(cause) + ")");
            return k_ExitFailure;
        }
        printDiagnostics();
        // An error the module raised means that something asked for was not done.
        return errorPrinted() ? k_ExitFailure : k_ExitSuccess;
    } catch (const QuietExit& quiet) {
        tool.flushOutput();
        return quiet.status;
    } catch (const UsageError& error) {
        tool.flushOutput();
        printDiagnostics();
        printError(error.what());
        return k_ExitUsage;
    } catch (const std::exception& error) {
        tool.flushOutput();
        printDiagnostics();
        printError(error.what());
        return k_ExitFailure;
    } catch (...) {
        tool.flushOutput();
        printDiagnostics();
        printError("unexpected failure");
        return k_ExitFailure;
    }
}

}  // namespace vkstool
