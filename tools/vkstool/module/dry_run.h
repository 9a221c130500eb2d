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

#include "registration/registration_document.h"

namespace vkstool {

struct DryRunProduct {
    std::string file;
    std::string status;  // new, changed, unchanged, gone
    std::vector<std::string> components;
    std::vector<std::string> warnings;
};

struct DryRun {
    bool existed = false;
    int32_t readResult = 0;
    // The registration document as the merge leaves it, in memory.
    std::shared_ptr<vks_registration::RegistrationDocument> merged;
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

// The merge of one product file (a path of the host, anywhere) as if it were
// copied into the system directory under its own name.
DryRunProduct dryRunProduct(const std::string& systemDirectory, const std::string& productPath);

}  // namespace vkstool

#endif  // VKSTOOL_DRY_RUN_H
