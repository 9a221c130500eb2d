// What a merge would do, from the module's own merge run on a copy of the
// registration document in memory: which product files it would take
// (new, changed, gone), which components each would bring, and the
// warnings it would raise.  Nothing is written, created or locked: the
// document is read with the INI library into the tool's memory, and the
// merge's write step does nothing.
#ifndef VKSTOOL_DRY_RUN_H
#define VKSTOOL_DRY_RUN_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "registration/contents_index.h"
#include "registration/product_component_checks.h"
#include "registration/registration_document.h"
#include "registration/registration_stamp.h"

namespace vkstool {

struct DryRunProduct {
    std::string file;
    // new, changed (both merged), unchanged, gone, damaged (kept as it
    // was, tried again at the next start), skipped (its name cannot be a
    // key), unreadable (a host file that cannot be read at all)
    std::string status;
    // Why a damaged or skipped product is not merged.
    std::string reason;
    std::vector<std::string> components;
    std::vector<std::string> warnings;
    // The stamp a merge records for the file (none for a gone one).
    vks_registration::RegistrationStamp stamp{};
    // The file's time is ahead of the clock.
    bool futureDate = false;
    // Its digest is recorded after the merge: the file is too recent for
    // its stamp, and a start reads it whole until the stamp settles.
    bool awaitsSettledStamp = false;
    // For a product vetted on its own: the registry with it merged.
    std::shared_ptr<vks_registration::RegistrationDocument> merged;
};

struct DryRun {
    bool existed = false;
    int32_t readResult = 0;
    // The registration document as the merge leaves it, in memory.
    std::shared_ptr<vks_registration::RegistrationDocument> merged;
    // The merge's index of the contents and record of identifiers, kept up
    // to date with the registry.
    vks_registration::ContentsIndex index;
    vks_registration::IdentifierOwners owners;
    std::vector<DryRunProduct> products;
    // Warnings of the merge that belong to no one product file.
    std::vector<std::string> warnings;
    std::vector<std::string> awaitingAcknowledgement;
};

// The registration file of the system directory (a board path) as the
// tool's own document, read without a ".bad" copy.
std::unique_ptr<vks_registration::RegistrationDocument> readRegistrationCopy(
    const std::string& systemDirectory, int32_t& result);

// The merge a start would make now.
DryRun dryRunMerge(const std::string& systemDirectory);

// The warnings of the products the merge left unchanged, as their merge
// raised them (what it skipped then is still missing): each is merged again
// into the run's registry, which then no longer stands for the start's.
void addStandingWarnings(DryRun& run);

// The merge of one product file (a path of the host, anywhere) as if it were
// copied into the system directory under its own name.
// With alone, the file is merged into an empty registry instead.
DryRunProduct dryRunProduct(const std::string& systemDirectory, const std::string& productPath,
                            bool alone = false);

}  // namespace vkstool

#endif  // VKSTOOL_DRY_RUN_H
