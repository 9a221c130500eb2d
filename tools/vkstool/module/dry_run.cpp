#include "dry_run.h"

#include <sys/stat.h>

#include <algorithm>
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

std::vector<std::string> componentsOfProduct(IniHandle* document, const std::string& productPath) {
    std::vector<std::string> names;
    for (const vks_registration::ContentsEntry& entry : vks_registration::walkContents(document)) {
        if (sameName(entry.path, productPath)) names.emplace_back(entry.name);
    }
    return names;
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
    std::unique_ptr<LineFile, void (*)(LineFile*)> lines(LineFileNew(nullptr, stream.get()), &LineFileDispose);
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

    // The stamps as they were, for the status of each product.
    std::vector<std::pair<std::string, std::string>> stamps;
    for (const std::string& key : [&] {
             std::vector<std::string> keys;
             const int32_t count = IniGetNumEntries(registration, layout::k_RegistrationSection);
             for (int32_t position = 1; position <= count; ++position) {
                 const char* name = nullptr;
                 if (IniGetEntryName(registration, layout::k_RegistrationSection, position, &name) == 1)
                     keys.emplace_back(name);
             }
             return keys;
         }()) {
        const char* text = nullptr;
        if (IniGetString(registration, layout::k_RegistrationSection, key.c_str(), &text) == 1 && text)
            stamps.emplace_back(key, text);
    }
    run.warnings = caught.take();

    vks_registration::ContentsIndex index;
    for (const vks_registration::ProductFile& found : vks_registration::findProductFiles(document->directory())) {
        DryRunProduct product;
        product.file = NarrowString(found.path).c_str();
        product.status = "new";
        for (const auto& [key, stamp] : stamps) {
            if (!sameName(key, product.file)) continue;
            product.status = vks_registration::storedStampMatches(stamp.c_str(), vks_registration::stampOf(found.lastWrite))
                                 ? "unchanged"
                                 : "changed";
        }
        if (!vks_registration::isWritableKey(product.file.c_str())) {
            vks_registration::traceWarning(
                "Warning: Product registration file %s skipped: its name cannot be recorded as a key",
                product.file.c_str());
        } else {
            vks_registration::mergeProduct(*document, found.path, found.lastWrite, steps, index);
        }
        product.components = componentsOfProduct(registration, product.file);
        product.warnings = caught.take();
        run.products.push_back(std::move(product));
    }
    for (const auto& [key, stamp] : stamps) {
        bool present = false;
        for (const DryRunProduct& product : run.products) present = present || sameName(product.file, key);
        if (!present) run.products.push_back({key, "gone", componentsOfProduct(registration, key), {}});
    }
    steps.removeDeletedComponents();
    // Merged in the directory's order, as a start merges them; reported in
    // the order of their paths.
    std::sort(run.products.begin(), run.products.end(),
              [](const DryRunProduct& a, const DryRunProduct& b) { return a.file < b.file; });
    for (std::string& line : caught.take()) run.warnings.push_back(std::move(line));
    run.awaitingAcknowledgement = dictionariesAwaiting(registration);
    return run;
}

DryRunProduct dryRunProduct(const std::string& systemDirectory, const std::string& productPath) {
    CaughtLines caught;
    int32_t readResult = 0;
    std::unique_ptr<vks_registration::RegistrationDocument> document =
        readRegistrationCopy(systemDirectory, readResult);
    caught.take();
    IniHandle* registration = document->handle();
    NoWriteSteps steps(*document);

    const std::string::size_type slash = productPath.find_last_of('/');
    DryRunProduct product;
    product.file = systemDirectory + "/" + (slash == std::string::npos ? productPath : productPath.substr(slash + 1));
    product.status = "new";
    vks_registration::OwnedIniHandle read(IniNew(1));
    if (!read) throw std::bad_alloc();
    const int32_t result = readHostFile(read.get(), productPath);
    if (result < 0) {
        product.status = "unreadable";
        product.warnings = caught.take();
        product.warnings.push_back("Warning: Could not read product registration file " + productPath +
                                   ", result = " + std::to_string(result));
        return product;
    }
    char stored[layout::k_StampValueLimit + 1];
    if (IniGetStringBuffer(registration, layout::k_RegistrationSection, product.file.c_str(), stored,
                           sizeof stored) == 1) {
        product.status = "changed";
        vks_registration::dropProductContributions(registration, product.file.c_str());
    }
    if (!vks_registration::isWritableKey(product.file.c_str())) {
        vks_registration::traceWarning(
            "Warning: Product registration file %s skipped: its name cannot be recorded as a key",
            product.file.c_str());
    } else {
        vks_registration::mergeProductDocument(registration, NarrowString(document->directory()).c_str(),
                                               product.file.c_str(), read.get(), steps);
    }
    product.components = componentsOfProduct(registration, product.file);
    product.warnings = caught.take();
    return product;
}

}  // namespace vkstool
