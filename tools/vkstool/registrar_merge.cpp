// merge and acknowledge.  The merge itself happens inside the module, when
// the registrar is built; the tool reads "vks.vkr" before and after to tell
// which product files were new, changed, unchanged or gone, and which
// components each brought.

#include <sys/stat.h>

#include <map>

#include "failure.h"
#include "registrar_commands.h"
#include "registrar_file.h"
#include "registrar_session.h"
#include "vksutils/vksguids.h"

namespace vkstool {

namespace {

using Stamps = std::map<std::string, std::string>;

// Maps each product's path to the stamp recorded for it. Unlike the file's own lookups, the map
// compares paths exactly, and of repeated entries the last one counts.
Stamps registrationStamps(const RegistrationFile& file) {
    Stamps stamps;
    if (const RegistrationFile::Entries* section = file.section("Registration")) {
        for (const auto& entry : *section) stamps[entry.first] = entry.second;
    }
    return stamps;
}

// The components the registration file says a product brought.
std::vector<std::string> componentsOf(const RegistrationFile& file, const std::string& product) {
    // The section is keyed by component, with the product as value, so finding a product's
    // components means going through all its entries.
    std::vector<std::string> names;
    if (const RegistrationFile::Entries* section = file.section("VKRContentsSection")) {
        for (const auto& entry : *section) {
            if (equalNoCase(entry.second, product)) names.push_back(entry.first);
        }
    }
    return names;
}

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

// Works by comparison: the recorded stamps are read, the registrar is built, and the stamps are
// read again. Products in the directory are judged by both sets, and those recorded earlier but no
// longer in the directory are added as gone.
void reportMerge(Tool& tool) {
    tool.requireSystemDirectory();
    const std::string directory = tool.hostSystemDirectory();
    const std::string registration = directory + "/vks.vkr";
    const RegistrationFile before = RegistrationFile::read(registration);
    const Stamps stampsBefore = registrationStamps(before);
    const std::vector<ProductFile> products = listProducts(directory, k_SystemDirectory);

    // This line performs the merge. The reading of vks.vkr and the listing of products above must
    // stay ahead of it, or the old stamps would already be replaced and a changed product would
    // look unchanged.
    Registrar registrar;
    const RegistrationFile after = RegistrationFile::read(registration);
    const Stamps stampsAfter = registrationStamps(after);

    std::vector<ProductReport> reports;
    for (const ProductFile& product : products) {
        std::string status = "unchanged";
        const auto old = stampsBefore.find(product.path);
        const auto now = stampsAfter.find(product.path);
        // A product without an earlier stamp is new. Otherwise the earlier stamp is compared with
        // the one recorded now: "5 30" before and "9 30" after means changed, equal texts mean
        // unchanged. If the file holds no stamp for it now, the stamp taken from the product file
        // itself is compared instead.
        if (old == stampsBefore.end()) {
            status = "new";
        } else if (now != stampsAfter.end() ? now->second != old->second : product.stamp != old->second) {
            // When the module could not write vks.vkr, the file's own time
            // says what the merge saw.
            status = "changed";
        }
        reports.push_back({product.path, status, componentsOf(after, product.path)});
    }
    // Recorded paths that match no listed product belong to files that have left the directory.
    // Their components are looked up in `before`, the state that recorded them.
    for (const auto& old : stampsBefore) {
        bool present = false;
        for (const ProductFile& product : products) present = present || product.path == old.first;
        if (!present) reports.push_back({old.first, "gone", componentsOf(before, old.first)});
    }

    // Asked of the registrar and not of the file, so it reflects the merged state in memory even
    // when vks.vkr could not be written.
    std::vector<std::string> waiting;
    for (const Component& dictionary : registrar.components(vksDataDictionary)) {
        if (dictionary.awaitsAcknowledgement()) waiting.push_back(dictionary.name);
    }

    if (tool.out().json()) {
        Json list = Json::array();
        for (const ProductReport& report : reports)
            list.push_back(Json{{"file", report.file}, {"status", report.status}, {"components", report.components}});
        tool.out().document(Json{{"registration_file", std::string(k_SystemDirectory) + "/vks.vkr"},
                                 {"created", !before.exists()},
                                 {"products", list},
                                 {"awaiting_acknowledgement", waiting}});
        return;
    }
    if (!before.exists()) tool.out().line("vks.vkr did not exist: created with the store's defaults");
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
