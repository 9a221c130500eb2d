/*
 * Answers questions about a registration document through the INI library. A RegistrationView
 * either loads the file and owns the document or borrows a handle, and its queries use only
 * m_handle, so they work the same in both cases. Component names and product paths are matched
 * with sameName, which ignores case. productFiles needs no document: it lists what the directory
 * holds now.
 */
#include "registration_view.h"

#include <algorithm>

#include "foundation/string_base.h"
#include "ini/ini.h"
#include "registration/contents_walk.h"
#include "registration/product_files.h"
#include "registration/registration_layout.h"

namespace vkstool {

namespace {

using zq::vyn::NarrowString;
using zq::vyn::WideString;

WideString registrationPath(const std::string& systemDirectory) {
    return WideString((systemDirectory + "/" + vks_registration::k_RegistrationFileName).c_str());
}

}  // namespace

// m_document is declared before m_handle, so the document exists when its handle is taken.
RegistrationView::RegistrationView(const std::string& systemDirectory)
    : m_document(std::make_unique<vks_registration::RegistrationDocument>(
          registrationPath(systemDirectory))),
      m_handle(m_document->handle()) {
    // Only IniErrOpenRead counts as having no file; any other answer, even another error, leaves
    // existed() true.
    m_existed = m_document->read() != IniErrOpenRead;
}

Entries RegistrationView::entries(const char* section) const {
    Entries found;
    IniHandle* document = m_handle;
    const int32_t count = IniGetNumEntries(document, section);
    // Positions start at 1: a section of 3 entries is read at 1, 2 and 3, and a count of 0 or less
    // gives an empty list.
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(document, section, position, &key) != 1) continue;
        // The key is the document's own text, which the getter's scratch
        // buffer does not overwrite.
        if (std::optional<std::string> text = value(section, key))
            found.emplace_back(key, std::move(*text));
    }
    return found;
}

std::optional<std::string> RegistrationView::value(const char* section, const char* key) const {
    const char* text = nullptr;
    if (IniGetString(m_handle, section, key, &text) != 1 || text == nullptr) return std::nullopt;
    // Copied at once, because a later getter call can overwrite the scratch buffer.
    return std::string(text);
}

std::vector<std::string> RegistrationView::componentsOf(const std::string& productPath) const {
    std::vector<std::string> names;
    for (const vks_registration::ContentsEntry& entry : vks_registration::walkContents(m_handle)) {
        if (sameName(entry.path, productPath)) names.emplace_back(entry.name);
    }
    return names;
}

// Walks the section anew on each call and stops at the first match; ProductsOfComponents answers
// many such questions from one walk.
std::optional<std::string> RegistrationView::productOf(const std::string& component) const {
    for (const vks_registration::ContentsEntry& entry : vks_registration::walkContents(m_handle)) {
        if (sameName(entry.name, component)) return std::string(entry.path);
    }
    return std::nullopt;
}

std::vector<ProductFile> productFiles(const std::string& systemDirectory) {
    std::vector<ProductFile> products;
    for (const vks_registration::ProductFile& found :
         vks_registration::findProductFiles(WideString((systemDirectory + "/").c_str()))) {
        products.push_back(
            {NarrowString(found.path).c_str(), vks_registration::stampOf(found.lastWrite)});
    }
    // Plain byte order, which unlike sameName regards case: "B" sorts before "a".
    std::sort(products.begin(), products.end(),
              [](const ProductFile& a, const ProductFile& b) { return a.path < b.path; });
    return products;
}

bool sameName(const std::string& a, const std::string& b) {
    return IniCompareNoCase(a.c_str(), b.c_str()) == 0;
}

}  // namespace vkstool
