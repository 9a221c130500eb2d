/*
 * Narrows a list of components by kind, product and name, and lays the ones kept out as rows of a
 * table. The options fill a ComponentQuery; wanted() then decides on each component, and the
 * header and cell functions build the table from the same query. The column names are the link
 * between them: those accepted on the command line are the ones cellOf tells apart.
 */
#include "component_filter.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>

#include "vkstool/module/registration_view.h"

namespace vkstool {

namespace {

// A path without a slash is its own base name; one that ends in a slash gives an empty name.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a row's flags column says: a dictionary that a merge brought in and
// the store has not acknowledged, a resource expert's plug-and-play name.
std::string flagsOf(const Component& component) {
    // The first case that applies fills the whole cell; the two are not joined.
    if (component.awaitsAcknowledgement()) return "awaits-acknowledgement";
    if (component.type == vksResourceExpert && !component.pnp.empty())
        return "pnp=" + component.pnp;
    return "";
}

std::string cellOf(const std::string& column, const Component& component,
                   const std::string& product) {
    if (column == "name") return component.name;
    if (column == "kind") return component.kind;
    if (column == "identifier") return component.identifierText;
    if (column == "file") return component.file;
    if (column == "schema")
        return component.type == vksDataDictionary ? std::to_string(component.schemaVersion) : "-";
    if (column == "product") return product.empty() ? "-" : product;
    // Every other name falls through to the flags, which relies on the option's check letting only
    // known columns in. A new column needs an entry in k_ComponentColumns and a case above, or it
    // would show the flags.
    return flagsOf(component);
}

// The table as it always was; the product is a column to ask for.
const std::vector<std::string> k_DefaultColumns = {"name", "kind",   "identifier",
                                                   "file", "schema", "flags"};

const std::vector<std::string>& chosen(const ComponentQuery& query) {
    return query.columns.empty() ? k_DefaultColumns : query.columns;
}

}  // namespace

const std::vector<std::string> k_ComponentColumns = {"name",   "kind",    "identifier", "file",
                                                     "schema", "product", "flags"};

void addComponentFilters(CLI::App& command, ComponentQuery& query) {
    command.add_option("--type", query.kind, "only components of this kind")
        ->check(CLI::IsMember(k_KindNames))
        ->type_name("KIND");
    command
        .add_option("--product", query.product,
                    "only the components of this product file (its name in the system directory,\n"
                    "or its board path)")
        ->type_name("PRODUCT");
    // Without extra arguments the option takes one word and splits it at the commas. So "-o
    // name,file zq*" gives two columns and leaves "zq*" as a NAME pattern.
    command
        .add_option(
            "-o,--columns", query.columns,
            "the table's columns, in this order, comma-separated, of: name, kind,\n"
            "identifier, file, schema, product, flags (default all but product; JSON keeps\n"
            "every field)")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->check(CLI::IsMember(k_ComponentColumns))
        ->type_name("COL,COL");
    command.add_option(
        "NAME", query.patterns,
        "only components whose name matches one of these patterns (* ? [..], any case)");
}

// The kind, the product and the patterns must all agree; a filter not given passes every
// component.
bool wanted(const ComponentQuery& query, const Component& component, const std::string& product) {
    if (!query.kind.empty() && component.type != kindFromName(query.kind)) return false;
    // A product is matched by its whole path or its last part: "/d/a.x" answers to itself and to
    // "a.x".
    if (!query.product.empty() && !sameName(product, query.product) &&
        !sameName(baseName(product), query.product))
        return false;
    if (query.patterns.empty()) return true;
    // One matching pattern is enough. The pattern must cover the whole name, so a part of a name
    // needs a "*" around it.
    return std::any_of(
        query.patterns.begin(), query.patterns.end(), [&component](const std::string& pattern) {
            return fnmatch(pattern.c_str(), component.name.c_str(), FNM_CASEFOLD) == 0;
        });
}

// Follows the same column list as componentHeaders, so cells and headings line up, with a repeated
// column repeated in both.
std::vector<std::string> componentCells(const ComponentQuery& query, const Component& component,
                                        const std::string& product) {
    std::vector<std::string> cells;
    for (const std::string& column : chosen(query))
        cells.push_back(cellOf(column, component, product));
    return cells;
}

std::vector<std::string> componentHeaders(const ComponentQuery& query) {
    std::vector<std::string> headers;
    // Taken by value, because the upper-casing changes it and the query's own names must stay as
    // cellOf expects them.
    for (std::string column : chosen(query)) {
        // The unsigned char matters: std::toupper is undefined for the negative values a plain
        // char may hold.
        std::transform(column.begin(), column.end(), column.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        headers.push_back(column);
    }
    return headers;
}

}  // namespace vkstool
