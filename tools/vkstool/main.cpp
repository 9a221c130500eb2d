// vkstool: installs and maintains the configuration store's components and
// settings on a controller, through the exported functions of the utility
// module.
//
// Exit status: 0 on success, 1 when the module answered a failure (its
// result code is printed by name), raised an error, a file could not be read
// or written or the answer could not be written to standard output, 2 for a
// command line that cannot be carried out.

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "failure.h"
#include "run_on_root.h"
#include "tool.h"
#include "vkstool/commands/doctor_commands.h"
#include "vkstool/fleet/fleet.h"
#include "vkstool/output/help_format.h"
#include "vkstool/output/shell_completion.h"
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

// The work the command line asks for: a command that names its own roots,
// the same command on each of several roots, or a command on one root.
int runChosen(CLI::App& app, const std::vector<std::string>& roots, const std::string& rootsFile, bool json,
              bool headers) {
    using namespace vkstool;
    // The answer of a command over several roots is written here; each
    // root's own answer is written by its child.
    Output out(stdout, json, headers);
    const auto answered = [&out](int status) {
        if (out.flush()) return status;
        printError(std::string("error: the answer could not be written to standard output (") +
                   std::strerror(errno) + ")");
        return worseStatus(status, k_ExitFailure);
    };
    if (chosenRootlessAction()) return answered(chosenRootlessAction()(out));
    std::vector<std::string> all = roots;
    if (!rootsFile.empty()) {
        const std::vector<std::string> listed = rootsFromFile(rootsFile);
        all.insert(all.end(), listed.begin(), listed.end());
    }
    if (all.size() > 1 || !rootsFile.empty()) {
        const std::string command = app.get_subcommands().front()->get_name();
        if (!takesSeveralRoots(command))
            throw UsageError("only check and components look at several roots; " + command + " takes one --root");
        return answered(runFleet(command, all, out, chosenAction()));
    }
    return runOnRoot(all.empty() ? std::string() : all.front(), json, headers, chosenAction());
}

}  // namespace

int main(int argc, char** argv) {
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

    std::vector<std::string> roots;
    std::string rootsFile;
    bool json = false;
    app.add_option("--root", roots,
                   "host directory that stands for the board's disk (sets ZQRT_ROOT);\n"
                   "its system directory is DIR/c/zq-rt/system.  check and components take\n"
                   "it again for more boards: one summary line each, the worst exit status")
        ->type_name("DIR")
        ->allow_extra_args(false);
    app.add_option("--roots-from", rootsFile,
                   "check or components on each root this file lists, one a line (\"#\" begins\n"
                   "a comment), as with --root repeated")
        ->type_name("FILE");
    app.add_flag("--json", json, "write the answer as one JSON document, for scripts");
    bool noHeaders = false;
    app.add_flag("--no-headers", noHeaders, "leave the header line out of tables, for scripts");

    addGuidCommands(app);
    addConvertCommands(app);
    addTraceCommand(app);
    addSettingsCommands(app);
    addResourceCommand(app);
    addRegistrarCommands(app);
    addCheckCommand(app);
    addGraphCommand(app);
    addDiffCommand(app);
    addCompletionCommand(app);
    addHelpExamples(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);
        printError(usageMessage(app, error));
        return k_ExitUsage;
    }

    try {
        return runChosen(app, roots, rootsFile, json, !noHeaders);
    } catch (const UsageError& error) {
        printError(error.what());
        return k_ExitUsage;
    } catch (const std::exception& error) {
        printError(error.what());
        return k_ExitFailure;
    }
}
