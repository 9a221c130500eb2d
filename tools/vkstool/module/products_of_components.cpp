/*
 * Builds a map from folded component name to product path on the first question and answers from
 * it afterwards, so later changes to the document are not seen.
 */
#include "products_of_components.h"

#include "registration/contents_index.h"
#include "registration/contents_walk.h"

namespace vkstool {

std::optional<std::string> ProductsOfComponents::of(const std::string& component) {
    if (!m_walked) {
        vks_registration::forEachContentsEntry(
            m_document, [&](const vks_registration::ContentsEntry& entry) {
                // emplace keeps the first entry when two names fold alike.
                m_products.emplace(vks_registration::foldedPath(entry.name), entry.path);
            });
        m_walked = true;
    }
    const auto found = m_products.find(vks_registration::foldedPath(component.c_str()));
    if (found == m_products.end()) return std::nullopt;
    return found->second;
}

}  // namespace vkstool
