// vkstool: installs and maintains the configuration store's components and
// settings on a controller, through the exported functions of the utility
// module.
//
// Exit status: 0 on success, 1 when the module answered a failure (its
// result code is printed by name), raised an error, a file could not be read
// or written or the answer could not be written to standard output, 2 for a
// command line that cannot be carried out.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "failure.h"
#include "tool.h"
#include "vkstool/commands/doctor_commands.h"
#include "vkstool/module/module_stdout.h"
#include "vkstool/module/module_trace.h"
#include "vkstool/module/reader_trace.h"
#include "vkstool/module/write_watch.h"
#include "vkstool/output/help_format.h"
#include "vkstool/output/printable_text.h"
#include "vkstool/output/usage_errors.h"

namespace {

const char* k_Description =
    "vkstool: installs and maintains the configuration store's components and\n"
    "settings through the utility module.  Meant for a controller whose store\n"
    "is stopped: it reads and rewrites the same files the running store uses.";

const char* k_Footer =
    "The module's trace lines go to standard error; tables and --json go to\n"
    "standard output.  Exit status: 0 success, 1 the module answered a failure\n"
    "(printed by name), an error line was printed, a file could not be used or\n"
    "standard output could not be written, 2 a usage error.";

void printError(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "vkstool: %s\n", vkstool::printable(message).c_str());
}

}  // namespace

// The function's own try block takes what the setup of the command line and
// the handlers below may still raise (an exhausted heap), so that nothing
// leaves main but an exit status.
int main(int argc, char** argv) try {
    using namespace vkstool;

    CLI::App app{k_Description, "vkstool"};
    // Before any command is added: each takes the formatter and the footer
    // of the command above it.
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(k_Footer);
    app.require_subcommand(1);
    // Options of the top level may also follow a subcommand.
    app.fallthrough();
    app.set_version_flag("--version", std::string("vkstool ") + VKSTOOL_VERSION,
                         "print the tool's version and exit");

    std::string root;
    bool json = false;
    app.add_option("--root", root,
                   "host directory that stands for the board's disk (sets ZQRT_ROOT);\n"
                   "its system directory is DIR/c/zq-rt/system")
        ->type_name("DIR");
    app.add_flag("--json", json, "write the answer as one JSON document, for scripts");

    addGuidCommands(app);
    addConvertCommands(app);
    addTraceCommand(app);
    addSettingsCommands(app);
    addResourceCommand(app);
    addRegistrarCommands(app);
    addCheckCommand(app);
    addGraphCommand(app);
    addHelpExamples(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);
        printError(usageMessage(app, error));
        return k_ExitUsage;
    }

    Tool tool;
    try {
        tool.selectRoot(root);
        traceReadersToStandardError();
        // From here on the module may write; its standard output is stderr.
        tool.setOutput(std::make_unique<Output>(takeStandardOutput(), json));
        catchModuleTrace();
        watchWrites();
        chosenAction()(tool);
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
} catch (...) {
    std::fputs("vkstool: unexpected failure\n", stderr);
    return vkstool::k_ExitFailure;
}
