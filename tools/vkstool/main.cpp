// vkstool: installs and maintains the configuration store's components and
// settings on a controller, through the exported functions of the utility
// module.
//
// Exit status: 0 on success, 1 when the module answered a failure (its
// result code is printed by name), raised an error, a file could not be read
// or written or the answer could not be written to standard output, 2 for a
// command line that cannot be carried out, 3 when `check` found something at
// or above the level asked.  With --json, standard output holds one JSON
// document whatever happened, the failure included.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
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
    "standard output could not be written, 2 a usage error, 3 check found\n"
    "something at or above --fail-on.  With --json, standard output holds one\n"
    "JSON document, a failure's too.";

// Whether --json was asked for, before the command line is parsed: an
// answer the parser gives itself (--version, --help, a usage error) is then
// a JSON document too.
bool jsonAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") return false;
        if (word == "--json") return true;
    }
    return false;
}

// The words of the command the parser took, such as "settings client"; as
// far as it got when it refused the line.
std::string commandPath(const CLI::App& app) {
    std::string path;
    const CLI::App* command = &app;
    for (;;) {
        const auto named = command->get_subcommands();
        if (named.empty()) return path;
        command = named.front();
        path += (path.empty() ? "" : " ") + command->get_name();
    }
}

// The work the command line asks for: a command that names its own roots,
// the same command on each of several roots, or a command on one root.
int runChosen(const std::vector<std::string>& roots, const std::string& rootsFile, bool json,
              bool headers, const std::string& command) {
    using namespace vkstool;
    std::vector<std::string> all = roots;
    const bool rootless = static_cast<bool>(chosenRootlessAction());
    if (rootless || all.size() > 1 || !rootsFile.empty()) {
        // The answer over several roots is written here; each root's own
        // answer is written by its child.
        Output out(stdout, json, headers);
        int status = k_ExitSuccess;
        try {
            if (!rootsFile.empty()) {
                const std::vector<std::string> listed = rootsFromFile(rootsFile);
                all.insert(all.end(), listed.begin(), listed.end());
            }
            if (rootless) {
                status = chosenRootlessAction()(out);
            } else {
                const std::string top = command.substr(0, command.find(' '));
                if (!takesSeveralRoots(top))
                    throw UsageError("only check and components look at several roots; " + top +
                                     " takes one --root");
                status = runFleet(top, all, out, chosenAction());
            }
            out.finish(command, nullptr);
        } catch (const UsageError& error) {
            out.finish(command, errorJson("usage", error.what()));
            printError(error.what());
            return k_ExitUsage;
        } catch (const std::exception& error) {
            out.finish(command, errorJson("failure", error.what()));
            printError(error.what());
            return k_ExitFailure;
        }
        if (out.flush()) return status;
        printError(std::string("error: the answer could not be written to standard output (") +
                   std::strerror(errno) + ")");
        return worseStatus(status, k_ExitFailure);
    }
    return runOnRoot(all.empty() ? std::string() : all.front(), json, headers, command,
                     chosenAction());
}

// Answers the parser's own exits (--version, --help) and refusals.
int parserAnswer(CLI::App& app, const CLI::ParseError& error, bool json) {
    using namespace vkstool;
    if (error.get_exit_code() == 0) {
        if (!json) return app.exit(error);
        const bool version = dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr;
        Json members = Json::object();
        if (version) {
            members["version"] = VKSTOOL_VERSION;
        } else {
            std::ostringstream help;
            std::ostringstream ignored;
            app.exit(error, help, ignored);
            members["help"] = help.str();
        }
        writeDocument(stdout, jsonDocument(version ? "--version" : "--help", members, nullptr));
        return std::fflush(stdout) == 0 ? k_ExitSuccess : k_ExitFailure;
    }
    const std::string message = usageMessage(app, error);
    printError(message);
    if (json)
        writeDocument(stdout,
                      jsonDocument(commandPath(app), Json::object(), errorJson("usage", message)));
    return k_ExitUsage;
}

}  // namespace

// The function's own try block takes what the setup of the command line, the
// parser's answer and the commands' own handlers may still raise (an
// exhausted heap), so that nothing leaves main but an exit status.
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

    const bool jsonWanted = jsonAsked(argc, argv);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return parserAnswer(app, error, jsonWanted);
    }

    return runChosen(roots, rootsFile, json, !noHeaders, commandPath(app));
} catch (...) {
    std::fputs("vkstool: unexpected failure\n", stderr);
    return vkstool::k_ExitFailure;
}
