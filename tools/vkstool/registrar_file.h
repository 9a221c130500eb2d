// The tool's own reading of registration files ("vks.vkr" and the products'
// "*.vkr"), for what the exported functions do not tell a maintainer: which
// product files a merge took, and the string resources of a component.  Only
// reads; the module is the one writer.
#ifndef VKSTOOL_REGISTRAR_FILE_H
#define VKSTOOL_REGISTRAR_FILE_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vkstool {

// The sections of an INI file in file order, each with its entries in file
// order: values without their enclosing quotes, unescaped, and continuation
// entries ("key Line0001", ...) joined under their key.  Section names and
// keys compare without regard to case, as the module's registration
// documents do.
class RegistrationFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // An empty file when `hostPath` cannot be read.
    static RegistrationFile read(const std::string& hostPath);

    bool exists() const { return m_exists; }
    const Entries* section(const std::string& name) const;
    const std::string* value(const std::string& section, const std::string& key) const;

private:
    bool m_exists = false;
    std::vector<std::pair<std::string, Entries>> m_sections;
};

// A product registration file in the system directory: its target path and
// the time stamp the merge records for it ("low high", as in "Registration").
struct ProductFile {
    std::string path;
    std::string stamp;
};

// The "*.vkr" files of the system directory, except "vks.vkr", sorted by
// name; `hostDirectory` is the system directory's host path.
std::vector<ProductFile> listProducts(const std::string& hostDirectory, const std::string& targetDirectory);

bool equalNoCase(const std::string& a, const std::string& b);

}  // namespace vkstool

#endif  // VKSTOOL_REGISTRAR_FILE_H
