// The components the store's next start would register, without a
// registrar: the module's merge runs on a copy of "vks.vkr" in memory with a
// write step that does nothing, and each section is read by the module's own
// reader of component sections.  Looking at the store this way changes no
// file, creates none and takes no lock, where building the shared registrar
// would merge and rewrite "vks.vkr".
#ifndef VKSTOOL_NEXT_START_H
#define VKSTOOL_NEXT_START_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dry_run.h"
#include "registrar_session.h"
#include "registration/registration_document.h"
#include "vkstool/output/output.h"
#include "vkstool/tool.h"

namespace vkstool {

class NextStart {
public:
    // The system directory is a path of the board.
    explicit NextStart(const std::string& systemDirectory);

    // The components of one kind in the enumerator's order (ascending
    // identifiers; a later section of the same identifier replaces an
    // earlier one).
    std::vector<Component> components(_vksComponentType type) const;
    // Dictionaries, object experts and resource experts, in that order.
    std::vector<Component> allComponents() const;
    // The component of that identifier, or raises ToolFailure.
    Component component(const GUID& identifier) const;
    // The same, or null.
    const Component* find(const GUID& identifier) const;

    // The registration document as the start would hold it.
    IniHandle* document() const { return m_document->handle(); }

    // How far "vks.vkr" on disk is from what the start would make: one line
    // for a person, or nothing when the start would not write it.
    std::optional<std::string> lag() const { return m_lag; }
    // The same for a JSON answer: "behind" with the product files the start
    // would merge or drop, and whether it would create the file.
    Json lagJson() const;

    // What the merge would make of each product file, in the merge's order.
    const std::vector<DryRunProduct>& products() const { return m_products; }

private:
    std::vector<DryRunProduct> m_products;
    std::shared_ptr<vks_registration::RegistrationDocument> m_document;
    std::vector<Component> m_components;
    std::optional<std::string> m_lag;
    int m_behind = 0;
    bool m_wouldCreate = false;
};

// Adds what lag() says as a note of the answer, for a person reading a
// table; the JSON answer has it in "registration_file".
Answer& noteLag(Answer& answer, const NextStart& next);

}  // namespace vkstool

#endif  // VKSTOOL_NEXT_START_H
