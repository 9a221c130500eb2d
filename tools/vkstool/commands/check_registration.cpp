// The findings of the registration file "vks.vkr" and of the product files a
// start would merge into it.  The file is read with the module's INI library
// into a document of the tool's own, never through the registrar's document,
// which keeps a ".bad" copy of a file read in part: the check writes nothing.

#include <sys/stat.h>

#include <map>
#include <unordered_map>
#include <new>
#include <optional>

#include "check_findings.h"
#include "foundation/osdep/path.h"
#include "foundation/string_base.h"
#include "ini/ini.h"
#include "registration/component_name_rule.h"
#include "system_paths/system_paths.h"
#include "registration/contents_index.h"
#include "registration/contents_walk.h"
#include "registration/identifier_text.h"
#include "registration/owned_ini_handle.h"
#include "registration/product_merge.h"
#include "registration/registration_keys.h"
#include "registration/registration_layout.h"
#include "vkstool/module/dictionary_probe.h"
#include "vkstool/module/dry_run.h"
#include "vkstool/module/products_of_components.h"
#include "vkstool/module/registration_view.h"

namespace vkstool {

namespace layout = vks_registration;

namespace {

// Tells a missing key (nullopt) from one that is there with an empty text. The text is copied, so
// the caller keeps no pointer into the document.
std::optional<std::string> sectionValue(IniHandle* document, const char* section, const char* key) {
    const char* text = nullptr;
    if (IniGetString(document, section, key, &text) != 1 || text == nullptr) return std::nullopt;
    return std::string(text);
}

// Entry positions run from 1 to the count, both included. A count of zero or below, as a failed
// call may give, skips the loop and yields an empty list.
std::vector<std::string> sectionKeys(IniHandle* document, const char* section) {
    std::vector<std::string> keys;
    const int32_t count = IniGetNumEntries(document, section);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, section, position, &key) == 1) keys.emplace_back(key);
    }
    return keys;
}

// checkComponents takes an all-zero GUID as the sign that an identifier did not parse, whatever
// its text was.
bool isZeroGuid(const GUID& guid) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&guid);
    for (size_t i = 0; i < sizeof guid; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// The raw bytes serve as the map key, so two spellings that parse to the same GUID collide as they
// should. The length is passed explicitly because a GUID may hold zero bytes, at which a plain C
// string would end.
std::string guidKey(const GUID& guid) {
    return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
}

// As the merge asks whether a product file is still there: a path that
// cannot be asked about counts as there.
bool componentFileExists(const std::string& boardPath) {
    try {
        return zq::vyn::osdep::path::isFile(zq::vyn::WideString(boardPath.c_str()));
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file, so it is passed on instead of being
        // turned into "the file is there" by the handler below.
        throw;
    } catch (...) {
        return true;
    }
}

// A dictionary of the system directory is loaded as the store loads it; one
// elsewhere on the board has no host path the tool knows, and is left to
// the store.
void checkDictionaryLoads(const std::string& boardPath, const std::string& hostSystemDirectory,
                          const Place& where, Findings& findings) {
    const std::string directory = std::string(k_SystemDirectory);
    // compare clamps the length to the text, so a path shorter than the directory is merely
    // unequal and nothing throws. Past this test the substr below is within range, and the rest of
    // the path is hung under the host directory.
    if (boardPath.compare(0, directory.size(), directory) != 0) return;
    const std::string reason =
        whyModuleDoesNotLoad(hostSystemDirectory + "/" + boardPath.substr(directory.size()));
    // An empty reason means that the module loaded.
    if (reason.empty()) return;
    findings.add(Severity::Error, finding::k_DictionaryNotLoadable, boardPath, where,
                 "the dictionary's module does not load: " + reason,
                 "replace the file with the module its product ships");
}

// Called only for a file read in part; a result other than the encoding one is told as a read
// error.
std::string readFailure(int32_t result) {
    return result == IniErrUnsupportedEncoding
               ? "it begins with a UTF-16 or UTF-32 mark, which is not read"
               : "a read error stopped the reading part way";
}

}  // namespace

// Works in two passes over the component list. The first records the identifiers of the components
// the filter leaves out, the second judges the others against them and against each other. Say A
// is registered and a package brings B with the same identifier: with a filter that takes B, A is
// recorded first and the finding falls on B, wherever the two stand in the file. Without a filter
// the first pass records nothing, and the later of the two gets the finding.
void checkComponents(IniHandle* document, const std::string& file,
                     const std::string& hostSystemDirectory, const ComponentFilter& only,
                     Findings& findings) {
    const std::vector<std::string> components = sectionKeys(document, layout::k_ComponentsSection);
    bool storeDictionary = false;
    std::map<std::string, std::string> owners;  // identifier bytes -> component
    ProductsOfComponents products(document);
    // The others own their identifiers first, for the components judged.
    for (const std::string& name : components) {
        // Without a filter every name is skipped here, or each component would meet its own
        // identifier in the second pass and be reported as sharing it.
        if (!only || only(name)) continue;
        if (const std::optional<std::string> identifier =
                sectionValue(document, name.c_str(), layout::k_IdentifierKey)) {
            const GUID guid = identifierFromText(identifier->c_str());
            // Identifiers that do not parse stay out: they all come out as the same zero GUID and
            // would seem to be shared.
            if (!isZeroGuid(guid)) owners.emplace(guidKey(guid), name);
        }
    }
    for (const std::string& name : components) {
        if (only && !only(name)) continue;
        // A name written by an earlier merge that the file cannot hold
        // as a component's: what follows it is not the component's own.
        const vks_registration::ComponentNameFault fault =
            vks_registration::componentNameFault(name.c_str());
        // Judged before any lookup under the name, since a section found under such a name may not
        // belong to the component. The continue below leaves this as the only finding for it.
        if (fault != vks_registration::ComponentNameFault::None) {
            findings.add(Severity::Error, finding::k_ComponentNameUnholdable, file,
                         Place{layout::k_ComponentsSection, name},
                         std::string("the component's name cannot be held by the file: its name ") +
                             vks_registration::componentNameFaultText(fault),
                         "rename the component in its product file, then remove the entry");
            continue;
        }
        // Noted before the section is looked for: a store dictionary that is listed but has no
        // section gets that finding alone, and not also the one about a missing registration at
        // the end.
        if (sameName(name, "vksdd")) storeDictionary = true;
        const Place where{name, ""};
        const Place identifierKey{name, layout::k_IdentifierKey};
        // Without a section, the identifier and the file name would both be missing too; the
        // continue keeps one fault from being told three times.
        if (IniSectionExists(document, name.c_str()) != 1) {
            findings.add(Severity::Error, finding::k_ComponentWithoutSection, file,
                         Place{layout::k_ComponentsSection, name}, "the component has no section",
                         "reinstall the product that brings it, or remove the entry");
            continue;
        }
        const std::optional<std::string> identifier =
            sectionValue(document, name.c_str(), layout::k_IdentifierKey);
        const std::optional<std::string> fileName =
            sectionValue(document, name.c_str(), layout::k_FileNameKey);
        // None of the identifier's faults ends the judging: the file name is still looked at
        // below, so one component can get a finding for each.
        if (!identifier) {
            findings.add(Severity::Error, finding::k_IdentifierMissing, file, where,
                         "the section has no Identifier", "reinstall the product that brings it");
        } else {
            const GUID guid = identifierFromText(identifier->c_str());
            if (isZeroGuid(guid)) {
                findings.add(
                    Severity::Error, finding::k_IdentifierNotGuid, file, identifierKey,
                    "the identifier \"" + *identifier + "\" does not parse",
                    "write it as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in the product file");
            } else {
                // The first owner stays in the map, so each later component with the same
                // identifier is reported against that one.
                auto [known, fresh] = owners.emplace(guidKey(guid), name);
                if (!fresh) {
                    const std::optional<std::string> first = products.of(known->second);
                    const std::optional<std::string> second = products.of(name);
                    // The products are named only when both are known and differ. Two components
                    // of one product, or one whose product is unknown, get the shorter text.
                    const bool twoProducts = first && second && !sameName(*first, *second);
                    findings.add(
                        Severity::Error, finding::k_IdentifierShared, file, identifierKey,
                        "the identifier is also registered by " + known->second +
                            (twoProducts ? " (of " + *first + "; this one of " + *second + ")"
                                         : ""),
                        "give each component an identifier of its own");
                }
            }
        }
        // A missing FileName is reported with a filter as well; only the look at the file itself
        // is left out then.
        if (!fileName) {
            findings.add(Severity::Error, finding::k_FileNameMissing, file, where,
                         "the section has no FileName", "reinstall the product that brings it");
        } else if (!only) {
            // A package vetted before it is copied brings its modules with it.
            const bool dictionary =
                sectionValue(document, name.c_str(), layout::k_SchemaVersionKey).has_value();
            // The finding's file is the module's own path here, not the registration file; the
            // place still says which component asks for it. Existence comes first, so that a
            // missing module is not also reported as one that does not load.
            if (!componentFileExists(*fileName)) {
                findings.add(Severity::Error, finding::k_ComponentFileMissing, fileName->c_str(),
                             where,
                             std::string(dictionary ? "the dictionary's" : "the expert's") +
                                 " file does not exist",
                             "copy the file into place, or reinstall the product");
            } else if (dictionary) {
                // Only components whose section has a schema version key get here; its mere
                // presence makes a dictionary, whatever its value. An expert's module is not
                // loaded by this check.
                checkDictionaryLoads(*fileName, hostSystemDirectory, where, findings);
            }
        }
    }
    // Judged only without a filter: the names a filter leaves out never reach the line that sets
    // the flag, so a package without the store's dictionary would be blamed for it.
    if (!storeDictionary && !only) {
        findings.add(
            Severity::Error, finding::k_StoreDictionaryMissing, file,
            Place{layout::k_ComponentsSection, "vksdd"},
            "the store's own dictionary is not registered",
            "move vks.vkr aside and run vkstool merge, which lays the store's defaults again");
    }
}

namespace {

// Meant for products that a start would act on. The status goes into the text as it stands:
// "changed" gives "the product file is changed: a start merges it".
std::string pendingProblem(const DryRunProduct& product) {
    if (product.status == "gone") return "the product file is gone: a start drops its components";
    return "the product file is " + product.status + ": a start merges it";
}

// What a start's merge does with each product file, and what its merge
// raises; for a product it leaves unchanged, the warnings that its earlier
// merge raised, since what was skipped then is still missing.
void addMergeFindings(const DryRun& run, const std::string& file, Findings& findings) {
    // The findings of single products come first, then the warnings the run holds for itself,
    // reported on the registration file because they name no product file here.
    for (const DryRunProduct& product : run.products) addProductFindings(product, findings);
    for (const std::string& warning : run.warnings) {
        findings.add(Severity::Warning, finding::k_MergeWarning, file, {}, warning,
                     "see the merge's warning");
    }
    // Notes, not warnings: a dictionary waiting for the store is an expected state, and a check
    // that asks for warnings or graver does not count it.
    for (const std::string& name : run.awaitingAcknowledgement) {
        findings.add(Severity::Note, finding::k_AwaitsAcknowledgement, file,
                     Place{name, layout::k_FragmentRegisteredKey},
                     "the dictionary awaits acknowledgement",
                     "the store acknowledges it once it registered the schema fragment (vkstool "
                     "acknowledge)");
    }
}

// Follows symbolic links, so a link to a regular file passes. A path that does not exist, or that
// stat fails on, answers false.
bool isRegularFile(const std::string& hostPath) {
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Not the opposite of isRegularFile: a missing path answers false to both. That lets
// checkRegistration stop at a FIFO or a directory and still go on when the file is merely absent.
// stat does not open the path, so asking about a FIFO cannot block.
bool isSpecialFile(const std::string& hostPath) {
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Two kinds of findings can add up for one product: its warnings and stamp notes, which are tested
// independently, and at most one for its status. A status not named in the chain at the end, such
// as that of an unchanged product, adds nothing there.
void addProductFindings(const DryRunProduct& product, Findings& findings) {
    // A product not merged has its reason told below, and nothing else.
    const bool taken = product.reason.empty();
    // The conditional yields a temporary copy in either case, which the range-for keeps alive for
    // the whole loop.
    for (const std::string& warning : taken ? product.warnings : std::vector<std::string>()) {
        findings.add(Severity::Warning, finding::k_MergeWarning, product.file, {}, warning,
                     "mend the product file: the merge skips what it cannot record");
    }
    if (product.futureDate) {
        findings.add(Severity::Warning, finding::k_StampInFuture, product.file, {},
                     "the file is dated ahead of the clock: until the clock passes its date, a "
                     "start reads it "
                     "whole at every construction",
                     "set the controller's clock, or touch the file once the clock is right");
    }
    if (product.awaitsSettledStamp) {
        findings.add(
            Severity::Note, finding::k_DigestAwaitsSettledStamp, product.file, {},
            "the file is too recent for its stamp: its digest decides whether it changed until the "
            "stamp settles",
            "nothing to do: the next start after a few seconds settles it");
    }
    // The three states that keep a product from being merged are errors and carry the product's
    // reason in their text.
    if (product.status == "damaged") {
        findings.add(Severity::Error, finding::k_ProductDamaged, product.file, {},
                     "the product file is not merged: " + product.reason +
                         "; what it brought before stays and a start tries it again",
                     "copy the product file again, whole, in an encoding of 8-bit text");
    } else if (product.status == "skipped") {
        findings.add(Severity::Error, finding::k_ProductSkipped, product.file, {},
                     "the product file is not merged: " + product.reason,
                     "rename the product file: no line break, \"=\", \"[\" or \"]\" in its path");
    } else if (product.status == "unreadable") {
        findings.add(Severity::Error, finding::k_ProductUnreadable, product.file, {},
                     "the product file is not read: " + product.reason,
                     "name a readable regular file");
    } else if (product.status == "new" || product.status == "changed") {
        // Pending and gone products are notes, so reaches(Severity::Warning) stays false for a
        // system that only waits for its next start.
        findings.add(Severity::Note, finding::k_ProductPending, product.file, {},
                     pendingProblem(product),
                     "vkstool merge --dry-run shows what the merge does; vkstool merge makes it");
    } else if (product.status == "gone") {
        findings.add(Severity::Note, finding::k_ProductGone, product.file, {},
                     pendingProblem(product),
                     "vkstool merge --dry-run shows what the merge does; vkstool merge makes it");
    }
}

// Goes from the cheapest question to the full dry run: the RPC module, the kind of the
// registration file, then the merge tried without writing, whose result supplies the rest. The
// order is needed, as the dry run reads the file and must not meet one that is not regular.
void checkRegistration(const std::string& systemDirectory, const std::string& hostSystemDirectory,
                       Findings& findings) {
    const std::string file = systemDirectory + "/" + layout::k_RegistrationFileName;
    const std::string rpcModule = systemDirectory + "/" + k_RpcModuleName;
    // Does not end the check: the registration can be judged without the RPC module.
    if (!isRegularFile(hostSystemDirectory + "/" + k_RpcModuleName)) {
        findings.add(
            Severity::Error, finding::k_RpcModuleMissing, rpcModule, {},
            "the RPC module is missing (or no regular file): the store cannot make identifiers",
            "install the platform's zqrpcs.out into the system directory");
    }
    // The return below also leaves out the products' findings, since these come from the dry run.
    // A missing file passes this test and is told from the read result instead.
    if (isSpecialFile(hostSystemDirectory + "/" + layout::k_RegistrationFileName)) {
        findings.add(Severity::Error, finding::k_NotARegularFile, file, {},
                     "no regular file: the store can neither read nor replace it",
                     "move it aside; a start then creates the file with the store's defaults");
        return;
    }
    DryRun run = dryRunMerge(systemDirectory);
    // With no file yet, no component is judged, but the findings of the products that a start
    // would merge still follow below.
    if (run.readResult == IniErrOpenRead) {
        findings.add(Severity::Note, finding::k_RegistrationMissing, file, {},
                     "there is no registration file",
                     "a start creates it with the store's defaults (vkstool merge does it now)");
    } else {
        // Tested before the general failure, so that a file read in part gets its own advice even
        // if its result is below zero. In both cases the components of the merged document are
        // still judged afterwards.
        if (IniWasReadInPart(run.readResult)) {
            findings.add(
                Severity::Error, finding::k_RegistrationReadInPart, file, {},
                "the file was read in part: " + readFailure(run.readResult),
                "a start keeps it as vks.vkr.bad and goes on with what it read; restore the file "
                "from a backup or reinstall the products");
        } else if (run.readResult < 0) {
            findings.add(Severity::Error, finding::k_RegistrationUnreadable, file, {},
                         "the file cannot be read (result " + std::to_string(run.readResult) + ")",
                         "make it a readable regular file");
        }
        // The registry as the start's merge leaves it.
        checkComponents(run.merged->handle(), file, hostSystemDirectory, nullptr, findings);
    }
    // Has to come before addMergeFindings, which reports whatever the run holds by then.
    addStandingWarnings(run);
    addMergeFindings(run, file, findings);
}

}  // namespace vkstool
