// The findings of the registration file "vks.vkr" and of the product files a
// start would merge into it.  The file is read with the module's INI library
// into a document of the tool's own, never through the registrar's document,
// which keeps a ".bad" copy of a file read in part: the check writes nothing.

#include <map>
#include <new>
#include <optional>

#include "check_findings.h"
#include "foundation/osdep/path.h"
#include "foundation/string_base.h"
#include "ini/ini.h"
#include "registration/contents_walk.h"
#include "registration/identifier_text.h"
#include "registration/owned_ini_handle.h"
#include "registration/product_merge.h"
#include "registration/registration_keys.h"
#include "registration/registration_layout.h"
#include "vkstool/module/dry_run.h"
#include "vkstool/module/registration_view.h"

namespace vkstool {

namespace layout = vks_registration;

namespace {

std::optional<std::string> sectionValue(IniHandle* document, const char* section, const char* key) {
    const char* text = nullptr;
    if (IniGetString(document, section, key, &text) != 1 || text == nullptr) return std::nullopt;
    return std::string(text);
}

std::vector<std::string> sectionKeys(IniHandle* document, const char* section) {
    std::vector<std::string> keys;
    const int32_t count = IniGetNumEntries(document, section);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, section, position, &key) == 1) keys.emplace_back(key);
    }
    return keys;
}

std::optional<std::string> productOfComponent(IniHandle* document, const std::string& component) {
    for (const vks_registration::ContentsEntry& entry : vks_registration::walkContents(document)) {
        if (sameName(entry.name, component)) return std::string(entry.path);
    }
    return std::nullopt;
}

bool isZeroGuid(const GUID& guid) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&guid);
    for (size_t i = 0; i < sizeof guid; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

std::string guidKey(const GUID& guid) {
    return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
}

// As the merge asks whether a product file is still there: a path that
// cannot be asked about counts as there.
bool componentFileExists(const std::string& boardPath) {
    try {
        return zq::vyn::osdep::path::isFile(zq::vyn::WideString(boardPath.c_str()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return true;
    }
}

std::string readFailure(int32_t result) {
    return result == IniErrUnsupportedEncoding ? "it begins with a UTF-16 or UTF-32 mark, which is not read"
                                               : "a read error stopped the reading part way";
}

void checkComponents(IniHandle* document, const std::string& file, Findings& findings) {
    const std::vector<std::string> components = sectionKeys(document, layout::k_ComponentsSection);
    bool storeDictionary = false;
    std::map<std::string, std::string> owners;  // identifier bytes -> component
    for (const std::string& name : components) {
        if (sameName(name, "vksdd")) storeDictionary = true;
        const std::string where = "[" + name + "]";
        if (IniSectionExists(document, name.c_str()) != 1) {
            findings.add(Severity::Error, file, "[ZULComponents] " + name,
                         "the component has no section", "reinstall the product that brings it, or remove the entry");
            continue;
        }
        const std::optional<std::string> identifier = sectionValue(document, name.c_str(), layout::k_IdentifierKey);
        const std::optional<std::string> fileName = sectionValue(document, name.c_str(), layout::k_FileNameKey);
        if (!identifier) {
            findings.add(Severity::Error, file, where, "the section has no Identifier",
                         "reinstall the product that brings it");
        } else {
            const GUID guid = identifierFromText(identifier->c_str());
            if (isZeroGuid(guid)) {
                findings.add(Severity::Error, file, where + " Identifier",
                             "the identifier \"" + *identifier + "\" does not parse",
                             "write it as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in the product file");
            } else {
                auto [known, fresh] = owners.emplace(guidKey(guid), name);
                if (!fresh) {
                    const std::optional<std::string> first = productOfComponent(document, known->second);
                    const std::optional<std::string> second = productOfComponent(document, name);
                    const bool twoProducts = first && second && !sameName(*first, *second);
                    findings.add(Severity::Error, file, where + " Identifier",
                                 "the identifier is also registered by " + known->second +
                                     (twoProducts ? " (of " + *first + "; this one of " + *second + ")" : ""),
                                 "give each component an identifier of its own");
                }
            }
        }
        if (!fileName) {
            findings.add(Severity::Error, file, where, "the section has no FileName",
                         "reinstall the product that brings it");
        } else if (!componentFileExists(*fileName)) {
            const bool dictionary = sectionValue(document, name.c_str(), layout::k_SchemaVersionKey).has_value();
            findings.add(Severity::Error, fileName->c_str(), where,
                         std::string(dictionary ? "the dictionary's" : "the expert's") + " file does not exist",
                         "copy the file into place, or reinstall the product");
        }
    }
    if (!storeDictionary) {
        findings.add(Severity::Error, file, "[ZULComponents] vksdd", "the store's own dictionary is not registered",
                     "move vks.vkr aside and run vkstool merge, which lays the store's defaults again");
    }
}

void checkPendingMerge(const std::string& systemDirectory, const std::string& hostSystemDirectory,
                       const std::string& file, Findings& findings) {
    const DryRun run = dryRunMerge(systemDirectory);
    for (const DryRunProduct& product : run.products) {
        // A product merged before raises its warnings again only when it
        // changes; what that merge skipped is still missing, so it is vetted
        // on its own.
        const std::vector<std::string> warnings =
            product.status == "unchanged"
                ? dryRunProduct(systemDirectory, hostSystemDirectory + product.file.substr(systemDirectory.size()))
                      .warnings
                : product.warnings;
        for (const std::string& warning : warnings) {
            findings.add(Severity::Warning, product.file, "", warning,
                         "mend the product file: the merge skips what it cannot record");
        }
        if (product.status == "unchanged") continue;
        findings.add(Severity::Note, product.file, "",
                     product.status == "gone" ? "the product file is gone: a start drops its components"
                                              : "the product file is " + product.status + ": a start merges it",
                     "vkstool merge --dry-run shows what the merge does; vkstool merge makes it");
    }
    for (const std::string& warning : run.warnings) {
        findings.add(Severity::Warning, file, "", warning, "see the merge's warning");
    }
    for (const std::string& name : run.awaitingAcknowledgement) {
        findings.add(Severity::Note, file, "[" + name + "] FragmentRegistered",
                     "the dictionary awaits acknowledgement",
                     "the store acknowledges it once it registered the schema fragment (vkstool acknowledge)");
    }
}

}  // namespace

void checkRegistration(const std::string& systemDirectory, const std::string& hostSystemDirectory,
                       Findings& findings) {
    const std::string file = systemDirectory + "/" + layout::k_RegistrationFileName;
    int32_t result = 0;
    const std::unique_ptr<vks_registration::RegistrationDocument> document =
        readRegistrationCopy(systemDirectory, result);
    if (result == IniErrOpenRead) {
        findings.add(Severity::Note, file, "", "there is no registration file",
                     "a start creates it with the store's defaults (vkstool merge does it now)");
    } else {
        if (IniWasReadInPart(result)) {
            findings.add(Severity::Error, file, "", "the file was read in part: " + readFailure(result),
                         "a start keeps it as vks.vkr.bad and goes on with what it read; restore the file "
                         "from a backup or reinstall the products");
        } else if (result < 0) {
            findings.add(Severity::Error, file, "", "the file cannot be read (result " + std::to_string(result) + ")",
                         "make it a readable regular file");
        }
        checkComponents(document->handle(), file, findings);
    }
    checkPendingMerge(systemDirectory, hostSystemDirectory, file, findings);
}

}  // namespace vkstool
