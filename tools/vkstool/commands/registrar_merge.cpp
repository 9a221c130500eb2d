// merge and acknowledge.  The merge itself happens inside the module, when
// the registrar is built.  What it does with each product file (new,
// changed, unchanged, gone, damaged, skipped) is the module's own merge run
// in memory just before, with the same decisions; the tool reads "vks.vkr"
// after it to tell which components each product brought and whether the
// file was kept.

#include <algorithm>
#include <optional>

#include "doctor_commands.h"
#include "registrar_commands.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
#include "vkstool/module/dry_run.h"
#include "vkstool/module/module_trace.h"
#include "vkstool/module/registrar_session.h"
#include "vkstool/module/registration_view.h"
#include "vkstool/module/saved_check.h"
#include "vksutils/vksguids.h"

namespace vkstool {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

const std::string k_RegistrationFile = std::string(k_SystemDirectory) + "vks.vkr";

struct ProductReport {
    std::string file;
    std::string status;
    std::vector<std::string> components;
    vks_registration::RegistrationStamp stamp{};
};

// Why vks.vkr on disk does not hold what this merge made of the products,
// or nothing when it does (or when the merge had nothing to write).  The
// module builds its registrar in memory even when it cannot keep the file,
// and its trace lines may name the file for other reasons (an unreadable
// file kept as ".bad" and replaced), so only the file read back decides.
std::optional<std::string> unsavedCause(const RegistrationView& before,
                                        const RegistrationView& after,
                                        const std::vector<ProductReport>& reports) {
    // The removal of a gone product is written with the merge, as is a
    // new or changed product.
    bool changes = !before.existed();
    for (const ProductReport& report : reports)
        changes = changes || report.status == "new" || report.status == "changed" ||
                  report.status == "gone";
    if (!changes) return std::nullopt;
    const char* stamps = vks_registration::k_RegistrationSection;
    bool onDisk = after.existed();
    for (const ProductReport& report : reports) {
        const std::optional<std::string> stored = after.value(stamps, report.file.c_str());
        // A gone product's stamp still there shows the old file.
        if (report.status == "gone") onDisk = onDisk && !stored;
        if (report.status != "new" && report.status != "changed") continue;
        // A damaged product file is not merged and gets no new stamp, so
        // only a stamp other than its own shows that the old file is still
        // there.
        onDisk = onDisk &&
                 (!stored || vks_registration::storedStampMatches(stored->c_str(), report.stamp));
    }
    if (onDisk) return std::nullopt;
    return refusalCause(after.existed() ? "the file on disk does not hold the merge"
                                        : "no file was created");
}

// The board path of a product named by --force: a bare name is one of the
// system directory.
std::string forcedProductPath(const std::string& named) {
    return named.find('/') == std::string::npos ? std::string(k_SystemDirectory) + named : named;
}

// Drops the stamps (and digests) of the forced products from vks.vkr, so the
// start's merge takes them again whatever their file times.
// Answers the paths whose stamps were dropped.
std::vector<std::string> forgetStamps(const std::vector<std::string>& forced) {
    std::vector<std::string> paths;
    if (forced.empty()) return paths;
    vks_registration::RegistrationDocument document(
        zq::vyn::WideString(k_RegistrationFile.c_str()));
    document.read();
    bool dropped = false;
    for (const std::string& named : forced) {
        const std::string path = forcedProductPath(named);
        const bool stamped = IniEntryExists(document.handle(),
                                            vks_registration::k_RegistrationSection,
                                            path.c_str()) == 1;
        if (!stamped)
            throw UsageError("--force " + named + ": " + path + " has no stamp in vks.vkr to drop");
        IniRemoveEntry(document.handle(), vks_registration::k_RegistrationSection, path.c_str());
        IniRemoveEntry(document.handle(), vks_registration::k_DigestSection, path.c_str());
        paths.push_back(path);
        dropped = true;
    }
    if (dropped && !document.write())
        reportNotSaved(k_RegistrationFile, refusalCause("the stamps were not dropped"));
    return paths;
}

// A product the merge did not take whole, and why; empty when it did.
std::string notTakenReason(const DryRunProduct& product) {
    if (!product.reason.empty()) return "not merged: " + product.reason;
    if (product.warnings.empty()) return "";
    return "merged without all it registers as written (" +
           std::to_string(product.warnings.size()) +
           (product.warnings.size() == 1 ? " warning" : " warnings") + " above)";
}

void reportMerge(Tool& tool, const std::vector<std::string>& forced) {
    tool.requireSystemDirectory();
    const std::vector<std::string> forgotten = forgetStamps(forced);
    const RegistrationView before(k_SystemDirectoryNoSlash);
    const DryRun predicted = dryRunMerge(k_SystemDirectoryNoSlash);

    beginSave();
    Registrar registrar;
    const RegistrationView after(k_SystemDirectoryNoSlash);

    std::vector<ProductReport> reports;
    std::vector<std::pair<std::string, std::string>> notTaken;
    for (const DryRunProduct& product : predicted.products) {
        const bool gone = product.status == "gone";
        // A forced product had its stamp: merged again, it changed.
        const bool wasForced =
            std::any_of(forgotten.begin(), forgotten.end(),
                        [&](const std::string& path) { return sameName(path, product.file); });
        reports.push_back(
            {product.file, wasForced && product.status == "new" ? "changed" : product.status,
             gone ? before.componentsOf(product.file) : after.componentsOf(product.file),
             product.stamp});
        const std::string reason = notTakenReason(product);
        if (!reason.empty()) notTaken.emplace_back(product.file, reason);
    }

    std::vector<std::string> waiting;
    for (const Component& dictionary : registrar.components(vksDataDictionary)) {
        if (dictionary.awaitsAcknowledgement()) waiting.push_back(dictionary.name);
    }

    const std::optional<std::string> unsaved = unsavedCause(before, after, reports);
    Answer answer;
    Json list = Json::array();
    std::vector<Row> rows;
    for (const ProductReport& report : reports) {
        Json entry{
            {"file", report.file}, {"status", report.status}, {"components", report.components}};
        for (const auto& [file, reason] : notTaken) {
            if (file == report.file) entry["reason"] = reason;
        }
        list.push_back(entry);
        rows.push_back({report.file, report.status, joined(report.components)});
    }
    answer.json = Json{{"registration_file", k_RegistrationFile},
                       {"created", !before.existed() && !unsaved},
                       {"saved", true},
                       {"products", list},
                       {"awaiting_acknowledgement", waiting}};
    if (unsaved) markNotSaved(answer.json, k_RegistrationFile);
    if (!before.existed() && !unsaved)
        answer.line("vks.vkr did not exist: created with the store's defaults");
    answer.table({"PRODUCT", "STATUS", "COMPONENTS"}, rows, "no product registration files");
    answer.line(waiting.empty() ? "no dictionary awaits acknowledgement"
                                : "awaiting acknowledgement: " + joined(waiting));
    // A line for each product not taken whole; the last one ends the
    // command.
    for (size_t i = 0; i + 1 < notTaken.size(); ++i)
        answer.note("error: " + notTaken[i].first + ": " + notTaken[i].second);
    tool.answer(answer);
    if (unsaved) reportNotSaved(k_RegistrationFile, *unsaved);
    if (!notTaken.empty())
        throw ToolFailure("error: " + notTaken.back().first + ": " + notTaken.back().second);
}

}  // namespace

void runMerge(Tool& tool, const std::vector<std::string>& forced) { reportMerge(tool, forced); }

void acknowledge(Tool& tool) {
    tool.requireSystemDirectory();
    Registrar registrar;
    std::vector<std::string> waiting;
    for (const Component& dictionary : registrar.components(vksDataDictionary)) {
        if (dictionary.awaitsAcknowledgement()) waiting.push_back(dictionary.name);
    }
    Held<IvksDidevurRegistrarEx> extended(registrar.query<IvksDidevurRegistrarEx>(
        IID_IvksDidevurRegistrarEx, "QueryInterface(IvksDidevurRegistrarEx)"));
    beginSave();
    check(extended->ResetDDUpdatedFlags(), "ResetDDUpdatedFlags");
    // The module clears the flags in memory even when it cannot keep the
    // file; what counts is the file read back.
    const RegistrationView after(k_SystemDirectoryNoSlash);
    bool onDisk = waiting.empty() || after.existed();
    for (const std::string& name : waiting) {
        const std::optional<std::string> flag =
            after.value(name.c_str(), vks_registration::k_FragmentRegisteredKey);
        onDisk = onDisk && (!flag || *flag == "0");
    }
    const std::optional<std::string> unsaved =
        onDisk ? std::nullopt
               : std::optional<std::string>(refusalCause("the file on disk still holds the flags"));
    Answer answer;
    answer.json =
        Json{{"acknowledged", unsaved ? std::vector<std::string>() : waiting}, {"saved", true}};
    if (unsaved) {
        markNotSaved(answer.json, k_RegistrationFile);
    } else {
        answer.line(waiting.empty() ? "no dictionary awaited acknowledgement"
                                    : "acknowledged: " + joined(waiting));
    }
    tool.answer(answer);
    if (unsaved) reportNotSaved(k_RegistrationFile, *unsaved);
}

}  // namespace vkstool
