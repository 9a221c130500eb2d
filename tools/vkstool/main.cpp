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

#include <CLI/CLI.hpp>

#include "failure.h"
#include "tool.h"
#include "vkstool/commands/doctor_commands.h"
#include "vkstool/module/module_stdout.h"
#include "vkstool/module/module_trace.h"
#include "vkstool/module/result_names.h"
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
    "standard output could not be written, 2 a usage error, 3 check found\n"
    "something at or above --fail-on.  With --json, standard output holds one\n"
    "JSON document, a failure's too.";

void printError(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "vkstool: %s\n", vkstool::printable(message).c_str());
}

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

// The "error" of a JSON answer: what kind of failure, the line printed on
// standard error (without "error: "), and what else is known of it.
vkstool::Json errorJson(const char* kind, const std::string& message) {
    const std::string mark = "error: ";
    const std::string text = message.compare(0, mark.size(), mark) == 0 ? message.substr(mark.size()) : message;
    return vkstool::Json{{"kind", kind}, {"message", vkstool::printable(text)}};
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
    if (json) writeDocument(stdout, jsonDocument(commandPath(app), Json::object(), errorJson("usage", message)));
    return k_ExitUsage;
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

    const bool jsonWanted = jsonAsked(argc, argv);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return parserAnswer(app, error, jsonWanted);
    }

    Tool tool;
    const std::string command = commandPath(app);
    // Ends the command: the JSON document (with the error, when there is
    // one), then the line that says why it failed.
    auto finish = [&](int status, const Json& error, const std::string& line) {
        if (tool.hasOutput()) {
            tool.out().finish(command, error);
            tool.out().flush();
        } else if (jsonWanted) {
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
        tool.setOutput(std::make_unique<Output>(takeStandardOutput(), json));
        catchModuleTrace();
        watchWrites();
        chosenAction()(tool);
        // The answer reaches the terminal before the lines about it.
        bool written = tool.out().flush();
        int cause = errno;
        printDiagnostics();
        // An error the module raised means that something asked for was not done.
        const bool failed = errorPrinted();
        tool.out().finish(command, failed ? errorJson("failure", "the module raised an error (see \"warnings\")")
                                          : Json(nullptr));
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
        return finish(k_ExitFailure, errorJson("failure", error.what()), error.what());
    } catch (...) {
        return finish(k_ExitFailure, errorJson("failure", "unexpected failure"), "unexpected failure");
    }
} catch (...) {
    std::fputs("vkstool: unexpected failure\n", stderr);
    return vkstool::k_ExitFailure;
}
