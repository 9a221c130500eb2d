// merge and acknowledge.  The merge itself happens inside the module, when
// the registrar is built; the tool reads "vks.vkr" before and after to tell
// which product files were new, changed, unchanged or gone, and which
// components each brought.

#include <sys/stat.h>

#include "failure.h"
#include "registrar_commands.h"
#include "registrar_session.h"
#include "registration/registration_layout.h"
#include "registration_view.h"
#include "vksutils/vksguids.h"

namespace vkstool {

namespace {

// Two names "A" and "B" give "A, B"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The module builds its registrar in memory even when it cannot keep the
// registration file; a maintainer must hear that the merge was not saved.
bool isRegularFile(const std::string& hostPath) {
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The status is "new", "changed", "unchanged" or "gone". For a product that is gone, the
// components come from the file as it was before the merge; for the others, from the file after
// it.
struct ProductReport {
    std::string file;
    std::string status;
    std::vector<std::string> components;
};

void reportMerge(Tool& tool) {
    tool.requireSystemDirectory();
    const RegistrationView before(k_SystemDirectory);
    const std::vector<ProductFile> products = productFiles(k_SystemDirectory);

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
        reports.push_back({product.path, status, after.componentsOf(product.path)});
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

    if (tool.out().json()) {
        Json list = Json::array();
        for (const ProductReport& report : reports)
            list.push_back(Json{{"file", report.file}, {"status", report.status}, {"components", report.components}});
        tool.out().document(Json{{"registration_file", std::string(k_SystemDirectory) + "/vks.vkr"},
                                 {"created", !before.existed()},
                                 {"products", list},
                                 {"awaiting_acknowledgement", waiting}});
        return;
    }
    if (!before.existed()) tool.out().line("vks.vkr did not exist: created with the store's defaults");
    std::vector<Row> rows;
    for (const ProductReport& report : reports) rows.push_back({report.file, report.status, joined(report.components)});
    tool.out().table({"PRODUCT", "STATUS", "COMPONENTS"}, rows, "no product registration files");
    tool.out().line(waiting.empty() ? "no dictionary awaits acknowledgement"
                                    : "awaiting acknowledgement: " + joined(waiting));
}

}  // namespace

// The report is printed first and the failure raised afterwards, so the user sees what was merged
// even when it was not saved. The test is whether vks.vkr is a regular file once the registrar has
// been built.
void runMerge(Tool& tool) {
    reportMerge(tool);
    if (!isRegularFile(tool.hostSystemDirectory() + "/vks.vkr"))
        throw ToolFailure(std::string(k_SystemDirectory) +
                          "/vks.vkr is not a file the module could write: the merge was not saved");
}

// Building the registrar merges first, so dictionaries that this very run brings in are
// acknowledged along with those already waiting.
void acknowledge(Tool& tool) {
    tool.requireSystemDirectory();
    Registrar registrar;
    std::vector<std::string> waiting;
    // The names have to be collected before the reset, since they are picked by the waiting state
    // that the reset ends.
    for (const Component& dictionary : registrar.components(vksDataDictionary)) {
        if (dictionary.awaitsAcknowledgement()) waiting.push_back(dictionary.name);
    }
    // Declared after `registrar`, so it is destroyed before it, and the interface is let go while
    // the registrar still exists.
    Held<IvksDidevurRegistrarEx> extended(
        registrar.query<IvksDidevurRegistrarEx>(IID_IvksDidevurRegistrarEx, "QueryInterface(IvksDidevurRegistrarEx)"));
    check(extended->ResetDDUpdatedFlags(), "ResetDDUpdatedFlags");
    if (tool.out().json()) {
        tool.out().document(Json{{"acknowledged", waiting}});
        return;
    }
    tool.out().line(waiting.empty() ? "no dictionary awaited acknowledgement"
                                    : "acknowledged: " + joined(waiting));
}

}  // namespace vkstool
