#include "dry_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <new>

#include "foundation/trace_sink.h"
#include "ini/ini.h"
#include "reader_trace.h"
#include "registration/contents_index.h"
#include "registration/contents_walk.h"
#include "registration/owned_ini_handle.h"
#include "registration/product_files.h"
#include "registration/product_merge.h"
#include "registration/registration_keys.h"
#include "registration/registration_layout.h"
#include "registration/registration_stamp.h"
#include "registration/registration_steps.h"
#include "registration_view.h"

namespace vkstool {

namespace layout = vks_registration;
using zq::vyn::NarrowString;
using zq::vyn::WideString;

namespace {

// The merge's steps over the copy, but for the write.
class NoWriteSteps : public vks_registration::DocumentSteps {
public:
    using DocumentSteps::DocumentSteps;
    void writeRegistrationFile() override {}
};

// The lines the merge traces while it runs, kept instead of printed.
std::vector<std::string>& s_caught() {
    static std::vector<std::string> lines;
    return lines;
}

void catchLine(uint32_t level, const char*, int32_t, const char* message) {
    if ((level & 3) == TRACE_DETAIL || message == nullptr) return;
    std::string text(message);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    s_caught().push_back(text);
}

// Catches the trace lines of a scope; the tool's own sink is back after it.
class CaughtLines {
public:
    CaughtLines() {
        s_caught().clear();
        setTraceSink(&catchLine);
    }
    ~CaughtLines() { traceReadersToStandardError(); }
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(s_caught());
        return lines;
    }
};

std::vector<std::string> componentsIn(const vks_registration::ComponentsByProduct& components,
                                      const std::string& productPath) {
    const auto found = components.find(vks_registration::foldedPath(productPath.c_str()));
    return found == components.end() ? std::vector<std::string>() : found->second;
}

constexpr char k_SkippedReason[] = "its name cannot be recorded as a key";

void traceSkipped(const std::string& file) {
    vks_registration::traceWarning(
        "Warning: Product registration file %s skipped: its name cannot be recorded as a key",
        file.c_str());
}

std::string statusOf(const vks_registration::ProductMergeOutcome& outcome, bool stamped) {
    switch (outcome.result) {
        case vks_registration::ProductMergeResult::Merged:
            return stamped ? "changed" : "new";
        case vks_registration::ProductMergeResult::Damaged:
            return "damaged";
        case vks_registration::ProductMergeResult::Unchanged:
            break;
    }
    return "unchanged";
}

std::vector<std::string> dictionariesAwaiting(IniHandle* document) {
    std::vector<std::string> names;
    const int32_t count = IniGetNumEntries(document, layout::k_ComponentsSection);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, layout::k_ComponentsSection, position, &key) != 1) continue;
        const std::string name(key);
        int32_t flag = 0;
        if (IniGetInt32(document, name.c_str(), layout::k_FragmentRegisteredKey, &flag) == 1 &&
            flag == static_cast<int32_t>(layout::k_FragmentMerged)) {
            names.push_back(name);
        }
    }
    return names;
}

// A file of the host (a package not yet on the board), read as the INI
// library reads a file.
// Only a regular file is read, as the library reads files: a FIFO would
// keep the tool waiting.
int32_t readHostFile(IniHandle* document, const std::string& hostPath) {
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return IniErrOpenRead;
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(hostPath.c_str(), "rb"), &std::fclose);
    if (!stream) return IniErrOpenRead;
    std::unique_ptr<LineFile, void (*)(LineFile*)> lines(LineFileNew(nullptr, stream.get()),
                                                         &LineFileDispose);
    if (!lines) throw std::bad_alloc();
    return IniRead(document, &IniLineFileInputFunction, lines.get());
}

}  // namespace

std::unique_ptr<vks_registration::RegistrationDocument> readRegistrationCopy(
    const std::string& systemDirectory, int32_t& result) {
    auto document = std::make_unique<vks_registration::RegistrationDocument>(
        WideString((systemDirectory + "/" + layout::k_RegistrationFileName).c_str()));
    result = IniReadFile(document->handle(), document->narrowPath().c_str());
    return document;
}

DryRun dryRunMerge(const std::string& systemDirectory) {
    DryRun run;
    CaughtLines caught;
    std::shared_ptr<vks_registration::RegistrationDocument> document =
        readRegistrationCopy(systemDirectory, run.readResult);
    run.merged = document;
    run.existed = run.readResult != IniErrOpenRead;
    IniHandle* registration = document->handle();
    NoWriteSteps steps(*document);

    // The products stamped before the merge, by their folded paths.
    std::map<std::string, std::string> stamped;
    const int32_t count = IniGetNumEntries(registration, layout::k_RegistrationSection);
    for (int32_t position = 1; position <= count; ++position) {
        const char* name = nullptr;
        if (IniGetEntryName(registration, layout::k_RegistrationSection, position, &name) == 1)
            stamped.emplace(vks_registration::foldedPath(name), name);
    }
    run.warnings = caught.take();

    const vks_registration::ProductListing listing(document->directory());
    const vks_registration::ListingLent lent(*document, listing);
    vks_registration::ContentsIndex& index = run.index;
    vks_registration::IdentifierOwners& owners = run.owners;
    const int64_t now = vks_registration::currentSecond();
    std::set<std::string> present;
    for (const vks_registration::ProductFile& found : listing.products()) {
        DryRunProduct product;
        product.file = NarrowString(found.path).c_str();
        const std::string folded = vks_registration::foldedPath(product.file.c_str());
        present.insert(folded);
        product.futureDate = found.lastWrite.seconds > now;
        product.stamp = vks_registration::stampOf(found.lastWrite);
        if (!vks_registration::isWritableKey(product.file.c_str())) {
            traceSkipped(product.file);
            product.status = "skipped";
            product.reason = k_SkippedReason;
        } else {
            const vks_registration::ProductMergeOutcome outcome = vks_registration::mergeProduct(
                *document, found.path, found.lastWrite, steps, index, &owners);
            product.status = statusOf(outcome, stamped.count(folded) != 0);
            if (outcome.damage != nullptr) product.reason = outcome.damage;
        }
        product.warnings = caught.take();
        run.products.push_back(std::move(product));
    }
    const vks_registration::ComponentsByProduct components =
        vks_registration::componentsByProduct(registration);
    for (DryRunProduct& product : run.products)
        product.components = componentsIn(components, product.file);
    for (const auto& [folded, key] : stamped) {
        if (present.count(folded) != 0) continue;
        DryRunProduct gone;
        gone.file = key;
        gone.status = "gone";
        gone.components = componentsIn(components, key);
        run.products.push_back(std::move(gone));
    }
    steps.removeDeletedComponents();
    for (std::string& line : caught.take()) run.warnings.push_back(std::move(line));
    run.awaitingAcknowledgement = dictionariesAwaiting(registration);
    for (DryRunProduct& product : run.products) {
        product.awaitsSettledStamp =
            IniEntryExists(registration, layout::k_DigestSection, product.file.c_str()) == 1;
    }

    // Merged in the directory's order, as a start merges them; reported in
    // the order of their paths.
    std::sort(run.products.begin(), run.products.end(),
              [](const DryRunProduct& a, const DryRunProduct& b) { return a.file < b.file; });
    return run;
}

void addStandingWarnings(DryRun& run) {
    CaughtLines caught;
    vks_registration::RegistrationDocument& document = *run.merged;
    IniHandle* registration = document.handle();
    NoWriteSteps steps(document);
    const std::string directory = NarrowString(document.directory()).c_str();
    for (DryRunProduct& product : run.products) {
        if (product.status != "unchanged") continue;
        vks_registration::OwnedIniHandle read(IniNew(1));
        if (!read) throw std::bad_alloc();
        if (vks_registration::productDamage(IniReadFile(read.get(), product.file.c_str()),
                                            read.get()) != nullptr)
            continue;
        run.index.dropContributions(registration, product.file.c_str());
        vks_registration::mergeProductDocument(registration, directory.c_str(),
                                               product.file.c_str(), read.get(), steps, &run.index,
                                               &run.owners);
        product.warnings = caught.take();
    }
}

DryRunProduct dryRunProduct(const std::string& systemDirectory, const std::string& productPath,
                            bool alone) {
    CaughtLines caught;
    int32_t readResult = 0;
    std::shared_ptr<vks_registration::RegistrationDocument> document =
        alone ? std::make_unique<vks_registration::RegistrationDocument>(
                    WideString((systemDirectory + "/" + layout::k_RegistrationFileName).c_str()))
              : readRegistrationCopy(systemDirectory, readResult);
    caught.take();
    IniHandle* registration = document->handle();
    NoWriteSteps steps(*document);

    const std::string::size_type slash = productPath.find_last_of('/');
    DryRunProduct product;
    product.file = systemDirectory + "/" +
                   (slash == std::string::npos ? productPath : productPath.substr(slash + 1));
    product.status = "new";
    vks_registration::OwnedIniHandle read(IniNew(1));
    if (!read) throw std::bad_alloc();
    const int32_t result = readHostFile(read.get(), productPath);
    if (const char* damage = vks_registration::productDamage(result, read.get())) {
        const bool unreadable = result < 0 && !IniWasReadInPart(result) &&
                                result != IniErrUnsupportedEncoding;
        product.status = unreadable ? "unreadable" : "damaged";
        product.reason = damage;
        product.warnings = caught.take();
        return product;
    }
    char stored[layout::k_StampValueLimit + 1];
    if (IniGetStringBuffer(registration, layout::k_RegistrationSection, product.file.c_str(),
                           stored, sizeof stored) == 1) {
        product.status = "changed";
        vks_registration::dropProductContributions(registration, product.file.c_str());
    }
    if (!vks_registration::isWritableKey(product.file.c_str())) {
        traceSkipped(product.file);
        product.status = "skipped";
        product.reason = k_SkippedReason;
    } else {
        vks_registration::mergeProductDocument(registration,
                                               NarrowString(document->directory()).c_str(),
                                               product.file.c_str(), read.get(), steps);
    }
    product.components =
        componentsIn(vks_registration::componentsByProduct(registration), product.file);
    product.warnings = caught.take();
    product.merged = document;
    return product;
}

}  // namespace vkstool
