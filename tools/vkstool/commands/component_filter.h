// What `components` lists: the components of a kind (--type), of a product
// (--product), whose names match one of the patterns given (shell globs,
// case-insensitive as the store's names are), in the columns chosen with
// -o.  A filter that matches nothing lists nothing and is no failure.
#ifndef VKSTOOL_COMMANDS_COMPONENT_FILTER_H
#define VKSTOOL_COMMANDS_COMPONENT_FILTER_H

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "vkstool/module/registrar_session.h"

namespace vkstool {

struct ComponentQuery {
    std::string kind;
    std::string product;
    std::vector<std::string> patterns;
    std::vector<std::string> columns;
};

// The columns -o may name.
extern const std::vector<std::string> k_ComponentColumns;

// Adds --type, --product, -o and the name patterns to the command.
void addComponentFilters(CLI::App& command, ComponentQuery& query);

// Whether the component is one the query asks for; product is the board
// path of its product file, "" for one the store registers itself.
bool wanted(const ComponentQuery& query, const Component& component, const std::string& product);

// The cells of the chosen columns (all of them when none are chosen);
// the columns' headers.
std::vector<std::string> componentCells(const ComponentQuery& query, const Component& component,
                                        const std::string& product);
std::vector<std::string> componentHeaders(const ComponentQuery& query);

}  // namespace vkstool

#endif  // VKSTOOL_COMMANDS_COMPONENT_FILTER_H
