// Directory listings filtered by a wildcard pattern.

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "foundation/osdep/file_time.h"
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
    // Null at the end, or when the read failed (failed() then tells).
    const char* nextName() {
        errno = 0;
        struct dirent* entry = zqrtReaddir(m_directory);
        if (entry == nullptr) m_failed = errno != 0;
        return entry ? entry->d_name : nullptr;
    }
    bool failed() const { return m_failed; }
    // The directory's descriptor, for calls relative to it; -1 where the
    // platform gives none.
    int descriptor() const { return dirfd(m_directory); }

private:
    DIR* m_directory;
    bool m_failed = false;
};

// Hands visit(entry, name, listing) each entry whose name matches the
// pattern, entry being the directory text as the caller gave it, "/" and the
// name.  Answers whether the directory was read to its end.
template <typename Visit>
bool forEachMatch(const WideString& pattern, Visit visit) {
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
        if (separator + 1 == pattern.size()) return false;
        directory.assign(pattern.c_str(), separator);
        namePattern.assign(pattern.c_str() + separator + 1, pattern.size() - separator - 1);
    }

    NarrowString directoryText;
    NarrowString nameText;
    if (!path_detail::toSystemText(directory, directoryText) ||
        !path_detail::toSystemText(namePattern, nameText)) {
        return false;
    }
    const path_detail::WildcardPattern matcher(nameText.c_str());
    DirectoryListing listing(directoryText.c_str());
    if (!listing.isOpen()) return false;
    directory += u'/';
    while (const char* name = listing.nextName()) {
        if (!matcher.matches(name)) continue;
        WideString entry(directory);
        entry.append(WideString(name));
        visit(entry, name, listing);
    }
    return !listing.failed();
}

}  // namespace

// The answers are built from the directory text as the caller gave it (a
// path of the board) and the entry names, so they never hold a host path.
Vector<WideString> findFiles(const WideString& pattern) {
    Vector<WideString> found;
    forEachMatch(pattern, [&](const WideString& entry, const char*, DirectoryListing&) {
        found.push_back(entry);
    });
    return found;
}

// The stat relative to the directory's descriptor spares resolving the
// directory's path again for every entry.  Where there is no descriptor the
// entry's path is stat'ed, as lastWriteTime would.
FileListing listFiles(const WideString& pattern) {
    FileListing listing;
    listing.complete = forEachMatch(
        pattern, [&](const WideString& entry, const char* name, DirectoryListing& directory) {
            struct stat info;
            const int descriptor = directory.descriptor();
            const bool stated = descriptor >= 0
                                    ? zqrtFstatat(descriptor, name, &info, 0) == 0
                                    : zqrtStat(path_detail::systemText(entry).c_str(), &info) == 0;
            listing.files.push_back(ListedFile{
                entry, stated ? path_detail::modificationTime(info) : Timestamp128::noTime(),
                stated && S_ISREG(info.st_mode)});
        });
    return listing;
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
