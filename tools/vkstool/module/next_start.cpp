/*
 * Answers what the component registry would hold after a merge made now, without writing the
 * registration document. The constructor runs the dry merge, keeps its in-memory document, words
 * how far the file lags behind, and reads the component sections into a list. The lookups then
 * work on that list alone, so they show the state at construction, and later changes on disk need
 * a new object. Commands pass their answer through noteLag so that the user learns when the file
 * itself differs from what is shown.
 */
#include "next_start.h"

#include <map>

#include "dry_run.h"
#include "foundation/guid_order.h"
#include "guid_text.h"
#include "ini/ini.h"
#include "registration/component_section.h"
#include "registration/registration_defaults.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
#include "vksutils/vksregistrar.h"

namespace vkstool {

namespace layout = vks_registration;

namespace {

Component componentOf(const std::string& name, const layout::ComponentSection& read) {
    Component component;
    component.type = read.type;
    component.kind = kindName(read.type);
    component.name = name;
    component.identifier = read.identifier;
    component.identifierText = guidText(read.identifier);
    component.file = read.fileName.c_str();
    component.size = VKS_COMPONENT2_SIZE;
    component.revision = read.revision();
    if (read.type == vksDataDictionary) {
        component.schemaVersion = read.schemaVersion;
        component.prefix = read.prefix.c_str();
        component.fragmentRegistered = read.fragmentRegistered;
        component.lastInstalledSchemaVersion = read.lastInstalledSchemaVersion;
    } else if (read.type == vksResourceExpert) {
        component.pnp = read.pnp.c_str();
    }
    return component;
}

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

NextStart::NextStart(const std::string& systemDirectory) {
    const DryRun run = dryRunMerge(systemDirectory);
    m_document = run.merged;
    IniHandle* document = m_document->handle();
    // The defaults go into the merged copy in memory, before the component sections are read from
    // it below.
    if (run.readResult < 0) layout::applyRegistrationDefaults(document);
    m_wouldCreate = !run.existed;
    m_products = run.products;
    // With two new products, one unchanged and one gone, the count is 3 and the note says "3
    // products behind".
    for (const DryRunProduct& product : run.products) {
        // What a start writes into the file: merged products and the
        // removal of gone ones.
        if (product.status == "new" || product.status == "changed" || product.status == "gone")
            ++m_behind;
    }
    // The order matters: a missing file outranks an unreadable one, and both outrank the product
    // count. When none applies the lag stays unset and noteLag adds nothing.
    if (m_wouldCreate) {
        m_lag = "vks.vkr does not exist yet; `vkstool merge` creates it";
    } else if (run.readResult < 0) {
        m_lag = "vks.vkr cannot be read and a start replaces it; `vkstool merge` writes it";
    } else if (m_behind > 0) {
        m_lag = "vks.vkr is " + plural(m_behind, "product", "products") +
                " behind; `vkstool merge` writes it";
    }

    std::map<GUID, Component> registry;
    const std::string directory = k_SystemDirectory;
    const int32_t count = IniGetNumEntries(document, layout::k_ComponentsSection);
    // Entry positions run from 1 to the count inclusive; an entry whose name cannot be had is
    // skipped.
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, layout::k_ComponentsSection, position, &key) != 1) continue;
        const std::string name(key);
        const layout::ComponentSection read =
            layout::readComponentSection(document, name.c_str(), directory.c_str());
        // Keyed by identifier, so of two sections with the same GUID the later position wins, and
        // the list comes out in GUID order rather than file order.
        registry[read.identifier] = componentOf(name, read);
    }
    for (auto& entry : registry) m_components.push_back(std::move(entry.second));
}

std::vector<Component> NextStart::components(_vksComponentType type) const {
    std::vector<Component> found;
    for (const Component& component : m_components) {
        if (component.type == type) found.push_back(component);
    }
    return found;
}

// Grouped by type in the order listed here, in GUID order within each; a component of another type
// is left out.
std::vector<Component> NextStart::allComponents() const {
    std::vector<Component> all;
    for (_vksComponentType type : {vksDataDictionary, vksObjectExpert, vksResourceExpert}) {
        std::vector<Component> some = components(type);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// The pointer leads into this object's own list, so it must not outlive the object; null means not
// registered.
const Component* NextStart::find(const GUID& identifier) const {
    for (const Component& component : m_components) {
        if (component.identifier == identifier) return &component;
    }
    return nullptr;
}

Component NextStart::component(const GUID& identifier) const {
    if (const Component* found = find(identifier)) return *found;
    throw ToolFailure("no component is registered under the identifier " + guidText(identifier));
}

Json NextStart::lagJson() const {
    return Json{{"behind", m_behind}, {"would_create", m_wouldCreate}};
}

Answer& noteLag(Answer& answer, const NextStart& next) {
    if (next.lag()) answer.note(*next.lag());
    return answer;
}

}  // namespace vkstool
