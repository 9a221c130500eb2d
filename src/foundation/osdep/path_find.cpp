// Directory listings filtered by a wildcard pattern.

#include <dirent.h>

#include "foundation/osdep/path.h"
#include "foundation/osdep/path_system_text.h"
#include "foundation/osdep/path_wildcard.h"
#include "zqrt/zqrt_fs.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path {

namespace {

// Closes the listing on every way out, a failing allocation included.
class DirectoryListing {
public:
    explicit DirectoryListing(const char* directory) : m_directory(zqrtOpendir(directory)) {}
    ~DirectoryListing() {
        if (m_directory != nullptr) zqrtClosedir(m_directory);
    }
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    bool isOpen() const { return m_directory != nullptr; }
    const char* nextName() {
        struct dirent* entry = zqrtReaddir(m_directory);
        return entry ? entry->d_name : nullptr;
    }

private:
    DIR* m_directory;
};

}  // namespace

// The answers are built from the directory text as the caller gave it (a
// path of the board) and the entry names, so they never hold a host path.
Vector<WideString> findFiles(const WideString& pattern) {
    Vector<WideString> found;
    const uint32_t slash = pattern.rfind(u'/');
    const uint32_t backslash = pattern.rfind(u'\\');
    WideString directory(u".");
    WideString namePattern;
    if (slash == WideString::npos && backslash == WideString::npos) {
        namePattern = pattern;
    } else {
        uint32_t separator = slash;
        if (separator == WideString::npos ||
            (backslash != WideString::npos && backslash > separator)) {
            separator = backslash;
        }
        if (separator + 1 == pattern.size()) return found;
        directory.assign(pattern.c_str(), separator);
        namePattern.assign(pattern.c_str() + separator + 1, pattern.size() - separator - 1);
    }

    NarrowString directoryText;
    NarrowString nameText;
    if (!path_detail::toSystemText(directory, directoryText) ||
        !path_detail::toSystemText(namePattern, nameText)) {
        return found;
    }
    const path_detail::WildcardPattern matcher(nameText.c_str());
    DirectoryListing listing(directoryText.c_str());
    if (!listing.isOpen()) return found;
    directory += u'/';
    while (const char* name = listing.nextName()) {
        if (!matcher.matches(name)) continue;
        WideString entry(directory);
        entry.append(WideString(name));
        found.push_back(entry);
    }
    return found;
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
