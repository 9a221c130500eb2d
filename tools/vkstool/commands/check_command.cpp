// check: a read-only doctor of the system directory.  It changes no file,
// creates none and takes no lock, so it may run beside a store that runs;
// each finding names the file, the section or key, and what to do.
// check --product FILE.vkr vets a package's product file before it is
// copied onto a controller; merge --dry-run shows what a merge would do.

#include <algorithm>
#include <memory>

#include "check_findings.h"
#include "doctor_commands.h"
#include "vkstool/failure.h"
#include "vkstool/module/dry_run.h"
#include "vkstool/module/registration_view.h"
#include "vkstool/tool.h"

namespace vkstool {

namespace {

// What the command line asks of check. An empty product means the installed system directory is
// checked; otherwise the named file is vetted instead.
struct CheckOptions {
    bool strict = false;
    // Has to be a name severityNamed knows; the option's IsMember check sees to that before the
    // command runs.
    std::string failOn = "error";
    std::string product;
};

// The exit status of a check: 3 when a finding reaches the level asked.
int checkStatus(const Findings& findings, const CheckOptions& options) {
    // strict takes precedence and failOn is then not read. With one warning and no error, the
    // default level gives success, while --strict or --fail-on warning gives k_ExitFindings.
    const Severity level = options.strict ? Severity::Warning : severityNamed(options.failOn);
    return findings.reaches(level) ? k_ExitFindings : k_ExitSuccess;
}

// Shared by check --product and merge --dry-run, so a product has the same fields in both answers.
// The merged registry that a DryRunProduct may carry is left out.
Json productJson(const DryRunProduct& product) {
    return Json{{"file", product.file},
                {"status", product.status},
                {"reason", product.reason},
                {"components", product.components},
                {"warnings", product.warnings}};
}

// {"AxisExpert", "motiondd"} gives "AxisExpert, motiondd". An empty list gives an empty text, so
// callers that need words for that case supply them.
std::string namesJoined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// With a system directory, the file against the base installed there;
// without one, the file alone.
int checkProduct(Tool& tool, const CheckOptions& options) {
    // A missing system directory is no failure here: it decides that the file is judged without an
    // installed base, and the answer reports this as "alone".
    const bool alone = !tool.hasSystemDirectory();
    const DryRunProduct product = dryRunProduct(k_SystemDirectoryNoSlash, options.product, alone);
    Findings findings;
    // For a package about to be installed, new and changed are the outcomes wanted and make no
    // finding by themselves. Any other status is handed to addProductFindings, and the loop below
    // then adds nothing, as its condition is the opposite one.
    if (product.status != "new" && product.status != "changed")
        addProductFindings(product, findings);
    for (const std::string& warning : product.warnings) {
        // Names the path given on the command line, not product.file, because that is the file the
        // user has to mend.
        if (product.status == "new" || product.status == "changed")
            findings.add(Severity::Warning, finding::k_MergeWarning, options.product, {}, warning,
                         "mend the product file: the merge skips what it cannot record");
    }
    // A product may come without a merged registry; its components are then not checked and the
    // findings gathered so far stand.
    if (product.merged) {
        const std::vector<std::string>& own = product.components;
        // The registry passed holds the result of the merge, while the predicate is true just for
        // names this product registers. A LineExpert that reuses the identifier of
        // DriveResourceExpert is thus examined as the package's component, and the installed one
        // is not selected.
        checkComponents(
            product.merged->handle(), product.file, tool.hostSystemDirectory(),
            [&own](const std::string& name) {
                return std::any_of(own.begin(), own.end(), [&name](const std::string& mine) {
                    return sameName(mine, name);
                });
            },
            findings);
    }
    Answer answer;
    answer.json["product"] = productJson(product);
    answer.json["alone"] = alone;
    // Reads, for instance, "as FILE (new, alone), a merge records: LineExpert".
    answer.line("as " + product.file + " (" + product.status + (alone ? ", alone" : "") +
                "), a merge records: " +
                (product.components.empty() ? "no component" : namesJoined(product.components)));
    findings.addTo(answer);
    tool.answer(answer);
    return checkStatus(findings, options);
}

// Gathers the findings of three checks in one list, so that they share one answer and the gravest
// of them decides the exit status.
int checkSystem(Tool& tool, const CheckOptions& options) {
    Findings findings;
    // Mind the argument order: this call takes the directory as the tool names it first and the
    // host's path second; the two calls below take them the other way round.
    checkRegistration(k_SystemDirectoryNoSlash, tool.hostSystemDirectory(), findings);
    checkSettingsFiles(tool.hostSystemDirectory(), k_SystemDirectoryNoSlash, findings);
    checkLeftovers(tool.hostSystemDirectory(), k_SystemDirectoryNoSlash, findings);
    Answer answer;
    findings.addTo(answer);
    tool.answer(answer);
    return checkStatus(findings, options);
}

}  // namespace

namespace {

int runCheck(Tool& tool, const CheckOptions& options) {
    // Required just for the check of the installed system. Asking for it with --product too would
    // rule out vetting a package on a machine that has no system directory.
    if (options.product.empty()) tool.requireSystemDirectory();
    return options.product.empty() ? checkSystem(tool, options) : checkProduct(tool, options);
}

}  // namespace

namespace {

// A line of the module's trace as the real merge prints it, after
// "vkstool: ".
std::string diagnosticLine(const std::string& line) {
    for (const char* severity : {"Warning: ", "Error: "}) {
        const std::string mark(severity);
        // True just when the line begins with the mark; the same word further on is left alone.
        if (line.rfind(mark, 0) == 0) {
            // Drops the colon and the space, and the first letter is then lowered: "Warning:
            // Component X" becomes "warning: Component X". The arithmetic relies on each mark
            // beginning with a capital letter.
            std::string name = mark.substr(0, mark.size() - 2);
            name[0] = static_cast<char>(name[0] - 'A' + 'a');
            return name + ": " + line.substr(mark.size());
        }
    }
    // A line with neither mark passes through unchanged.
    return line;
}

}  // namespace

// Predicts a merge and reports it as text and JSON. A damaged product is part of the report and
// does not make the command fail, unlike in the merge itself.
void runMergeDryRun(Tool& tool) {
    tool.requireSystemDirectory();
    // Tested before dryRunMerge, so that the prediction never starts on a directory, a fifo or the
    // like in place of vks.vkr.
    if (isSpecialFile(tool.hostSystemDirectory() + "/vks.vkr"))
        throw ToolFailure("error: " + std::string(k_SystemDirectory) +
                          "vks.vkr is no regular file: a start can neither read "
                          "nor replace it");
    const DryRun run = dryRunMerge(k_SystemDirectoryNoSlash);
    std::vector<std::string> warnings = run.warnings;
    Findings findings;
    for (const DryRunProduct& product : run.products) {
        // The general warnings come first, then those of each product in the order of the
        // products.
        warnings.insert(warnings.end(), product.warnings.begin(), product.warnings.end());
        addProductFindings(product, findings);
    }
    Answer answer;
    // The merge's warnings are told as the merge itself tells them.
    for (const std::string& warning : warnings) answer.note(diagnosticLine(warning));
    Json list = Json::array();
    for (const DryRunProduct& product : run.products) list.push_back(productJson(product));
    // Replaces the answer's JSON as a whole, so a key set earlier would be lost. "merge_warnings"
    // keeps the module's own wording; the notes above carry the rewritten form.
    answer.json = Json{{"registration_file", std::string(k_SystemDirectory) + "vks.vkr"},
                       {"dry_run", true},
                       {"would_create", !run.existed},
                       {"products", list},
                       {"awaiting_acknowledgement", run.awaitingAcknowledgement},
                       {"merge_warnings", warnings},
                       {"findings", findings.json()}};
    answer.line("dry run: nothing is written");
    if (!run.existed)
        answer.line("vks.vkr does not exist: a merge creates it with the store's defaults");
    std::vector<Row> rows;
    for (const DryRunProduct& product : run.products)
        rows.push_back({product.file, product.status, namesJoined(product.components)});
    answer.table({"PRODUCT", "STATUS", "COMPONENTS"}, rows, "no product registration files");
    // The table shows the status alone. A reason is present when a product is not merged, and it
    // gets a line of its own below the table.
    for (const DryRunProduct& product : run.products) {
        if (!product.reason.empty())
            answer.line(product.file + " is not merged: " + product.reason);
    }
    answer.line(run.awaitingAcknowledgement.empty()
                    ? "no dictionary would await acknowledgement"
                    : "would await acknowledgement: " + namesJoined(run.awaitingAcknowledgement));
    tool.answer(answer);
}

void addCheckCommand(CLI::App& app) {
    // The parser writes into these options and the handler reads them after this function has
    // returned, so they live on the heap and the handler's copy of the pointer keeps them alive.
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = addCommand(
        app, "check",
        "look the system directory over without changing, creating or locking anything:\n"
        "the registration file, the product files a start would merge, the settings\n"
        "files and the jar, and files left by stopped writers.  Exit status 3 when a\n"
        "finding reaches the --fail-on level (an error, by default).",
        [options](Tool& tool) {
            const int status = runCheck(tool, *options);
            // The handler returns nothing, so a status other than 0 leaves as an exception. The
            // answer has been given by then, and a check that exits with 3 still shows its
            // findings.
            if (status != 0) throw QuietExit{status};
        });
    // The option is kept so that --strict can exclude it: giving both is a usage error, not a
    // question of which one wins.
    CLI::Option* failOn =
        check
            ->add_option(
                "--fail-on", options->failOn,
                "exit with status 3 when a finding of this severity or a graver one was found:\n"
                "error (the default), warning or note")
            ->check(CLI::IsMember(k_SeverityNames))
            ->type_name("SEVERITY");
    check->add_flag("--strict", options->strict, "the same as --fail-on warning")->excludes(failOn);
    check
        ->add_option("--product", options->product,
                     "vet this product file (a host path) as a merge would take it, instead")
        ->type_name("FILE.vkr");
}

}  // namespace vkstool
