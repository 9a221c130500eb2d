// merge and acknowledge.  The merge itself happens inside the module, when
// the registrar is built; the tool reads "vks.vkr" before and after to tell
// which product files were new, changed, unchanged or gone, and which
// components each brought.

#include <optional>

#include "registrar_commands.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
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

const std::string k_RegistrationFile = std::string(k_SystemDirectory) + "/vks.vkr";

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
std::optional<std::string> unsavedCause(const RegistrationView& before, const RegistrationView& after,
                                        const std::vector<ProductReport>& reports) {
    // The removal of a gone product is written with the merge, as is a
    // new or changed product.
    bool changes = !before.existed();
    for (const ProductReport& report : reports)
        changes = changes || report.status == "new" || report.status == "changed" || report.status == "gone";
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
        onDisk = onDisk && (!stored || vks_registration::storedStampMatches(stored->c_str(), report.stamp));
    }
    if (onDisk) return std::nullopt;
    return refusalCause(after.existed() ? "the file on disk does not hold the merge" : "no file was created");
}

void reportMerge(Tool& tool) {
    tool.requireSystemDirectory();
    const RegistrationView before(k_SystemDirectory);
    const std::vector<ProductFile> products = productFiles(k_SystemDirectory);

    beginSave();
    Registrar registrar;
    const RegistrationView after(k_SystemDirectory);

    // The merge's own lookup and comparison of the stamps recorded before
    // it, so the report holds also when the module could not write vks.vkr.
    const char* stamps = vks_registration::k_RegistrationSection;
    std::vector<ProductReport> reports;
    for (const ProductFile& product : products) {
        std::string status = "unchanged";
        const std::optional<std::string> stored = before.value(stamps, product.path.c_str());
        if (!stored) {
            status = "new";
        } else if (!vks_registration::storedStampMatches(stored->c_str(), product.stamp)) {
            status = "changed";
        }
        reports.push_back({product.path, status, after.componentsOf(product.path), product.stamp});
    }
    for (const auto& [path, stamp] : before.entries(stamps)) {
        bool present = false;
        for (const ProductFile& product : products) present = present || sameName(product.path, path);
        if (!present) reports.push_back({path, "gone", before.componentsOf(path)});
    }

    std::vector<std::string> waiting;
    for (const Component& dictionary : registrar.components(vksDataDictionary)) {
        if (dictionary.awaitsAcknowledgement()) waiting.push_back(dictionary.name);
    }

    const std::optional<std::string> unsaved = unsavedCause(before, after, reports);
    if (tool.out().json()) {
        Json list = Json::array();
        for (const ProductReport& report : reports)
            list.push_back(Json{{"file", report.file}, {"status", report.status}, {"components", report.components}});
        Json document{{"registration_file", k_RegistrationFile},
                      {"created", !before.existed() && !unsaved},
                      {"saved", true},
                      {"products", list},
                      {"awaiting_acknowledgement", waiting}};
        if (unsaved) markNotSaved(document, k_RegistrationFile, *unsaved);
        tool.out().document(document);
        if (unsaved) reportNotSaved(k_RegistrationFile, *unsaved);
        return;
    }
    if (!before.existed() && !unsaved) tool.out().line("vks.vkr did not exist: created with the store's defaults");
    std::vector<Row> rows;
    for (const ProductReport& report : reports) rows.push_back({report.file, report.status, joined(report.components)});
    tool.out().table({"PRODUCT", "STATUS", "COMPONENTS"}, rows, "no product registration files");
    tool.out().line(waiting.empty() ? "no dictionary awaits acknowledgement"
                                    : "awaiting acknowledgement: " + joined(waiting));
    if (unsaved) reportNotSaved(k_RegistrationFile, *unsaved);
}

}  // namespace

void runMerge(Tool& tool) { reportMerge(tool); }

void acknowledge(Tool& tool) {
    tool.requireSystemDirectory();
    Registrar registrar;
    std::vector<std::string> waiting;
    for (const Component& dictionary : registrar.components(vksDataDictionary)) {
        if (dictionary.awaitsAcknowledgement()) waiting.push_back(dictionary.name);
    }
    Held<IvksDidevurRegistrarEx> extended(
        registrar.query<IvksDidevurRegistrarEx>(IID_IvksDidevurRegistrarEx, "QueryInterface(IvksDidevurRegistrarEx)"));
    beginSave();
    check(extended->ResetDDUpdatedFlags(), "ResetDDUpdatedFlags");
    // The module clears the flags in memory even when it cannot keep the
    // file; what counts is the file read back.
    const RegistrationView after(k_SystemDirectory);
    bool onDisk = waiting.empty() || after.existed();
    for (const std::string& name : waiting) {
        const std::optional<std::string> flag =
            after.value(name.c_str(), vks_registration::k_FragmentRegisteredKey);
        onDisk = onDisk && (!flag || *flag == "0");
    }
    const std::optional<std::string> unsaved =
        onDisk ? std::nullopt : std::optional<std::string>(refusalCause("the file on disk still holds the flags"));
    if (tool.out().json()) {
        Json document{{"acknowledged", unsaved ? std::vector<std::string>() : waiting}, {"saved", true}};
        if (unsaved) markNotSaved(document, k_RegistrationFile, *unsaved);
        tool.out().document(document);
    } else if (!unsaved) {
        tool.out().line(waiting.empty() ? "no dictionary awaited acknowledgement"
                                        : "acknowledged: " + joined(waiting));
    }
    if (unsaved) reportNotSaved(k_RegistrationFile, *unsaved);
}

}  // namespace vkstool
