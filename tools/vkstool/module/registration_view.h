// The registration file "vks.vkr" and the product files beside it, for what
// the exported functions do not tell a maintainer: which product files a
// merge took, and the string resources of a component.  They are read with
// the module's own reader of the registration format and its INI library,
// linked into the tool, so what the tool shows is what the module reads:
// the same unescaping, the same joining of continuation entries, the same
// comparison of names.  Only reads; the module is the one writer.
#ifndef VKSTOOL_REGISTRATION_VIEW_H
#define VKSTOOL_REGISTRATION_VIEW_H

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "registration/registration_document.h"
#include "registration/registration_stamp.h"

namespace vkstool {

using Entries = std::vector<std::pair<std::string, std::string>>;

class RegistrationView {
public:
    // Reads "vks.vkr" of the system directory (a path of the board) as it
    // is now.
    explicit RegistrationView(const std::string& systemDirectory);
    // Looks at a document held elsewhere, which outlives the view.
    explicit RegistrationView(IniHandle* document) : m_handle(document), m_existed(true) {}

    // Whether there was a file to read.
    bool existed() const { return m_existed; }

    // The entries of a section in the document's order, each value as the
    // module's getter answers it (unescaped); none for a missing section.
    Entries entries(const char* section) const;
    std::optional<std::string> value(const char* section, const char* key) const;

    // What "VKRContentsSection" records, as the merge walks it: the
    // components a product file brought, and the product file of a
    // component.
    std::vector<std::string> componentsOf(const std::string& productPath) const;
    std::optional<std::string> productOf(const std::string& component) const;

private:
    std::unique_ptr<vks_registration::RegistrationDocument> m_document;
    IniHandle* m_handle = nullptr;
    bool m_existed = false;
};

// A product registration file that a merge takes now, with the stamp the
// merge records for it.
struct ProductFile {
    std::string path;
    vks_registration::RegistrationStamp stamp;
};

// The product files of the system directory, sorted by path.
std::vector<ProductFile> productFiles(const std::string& systemDirectory);

// Whether two section names or keys name the same, as the registration
// document compares them.
bool sameName(const std::string& a, const std::string& b);

}  // namespace vkstool

#endif  // VKSTOOL_REGISTRATION_VIEW_H
