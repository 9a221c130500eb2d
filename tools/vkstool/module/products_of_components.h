// The product file of each component of a registration document, as
// "VKRContentsSection" records it: one walk of the section when first asked,
// so that asking for every component stays linear.
#ifndef VKSTOOL_PRODUCTS_OF_COMPONENTS_H
#define VKSTOOL_PRODUCTS_OF_COMPONENTS_H

#include <optional>
#include <string>
#include <unordered_map>

#include "ini/ini.h"

namespace vkstool {

class ProductsOfComponents {
public:
    // The document outlives this.
    explicit ProductsOfComponents(IniHandle* document) : m_document(document) {}
    // The board path of the product file that brought the component, or
    // nothing for one the store registered itself.
    std::optional<std::string> of(const std::string& component);

private:
    IniHandle* m_document;
    bool m_walked = false;
    std::unordered_map<std::string, std::string> m_products;
};

}  // namespace vkstool

#endif  // VKSTOOL_PRODUCTS_OF_COMPONENTS_H
