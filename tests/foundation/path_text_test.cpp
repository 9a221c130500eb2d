// The path operations on text alone: which paths are absolute, joining,
// taking apart and normalising.

#include <gtest/gtest.h>

#include <string>

#include "foundation/exception.h"
#include "foundation/osdep/path.h"

namespace {

using zq::vyn::NarrowString;
using zq::vyn::WideString;
namespace path = zq::vyn::osdep::path;

// Case-sensitive views for the assertions (the strings' own == ignores the
// case of letters).
std::u16string units(const WideString& s) { return std::u16string(s.c_str(), s.size()); }
// Takes the length from the string, so units after an embedded zero would count in a comparison
// too.
std::string bytes(const NarrowString& s) { return std::string(s.c_str(), s.size()); }

// If there is a colon, the character after the first one decides; only without a colon does the
// first character of the path. So "x/a:/b" is absolute, "/a:b" is not despite its slash, and
// "a:b:/x" fails because "b" follows its first colon.
TEST(PathText, IsAbsoluteLooksAtTheFirstColonOrTheFirstCharacter) {
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"/c/x", true},    {"host:/x", true}, {"/", true},    {":/x", true},
        {"host:x", false}, {"c/x", false},    {"", false},    {"a:b:/x", false},
        {"x/a:/b", true},  {"/a:b", false},   {"./x", false},
    };
    for (const Case& c : cases) {
        // The narrow pointer, wide pointer and string overloads have to agree on each case.
        EXPECT_EQ(path::isAbsolute(c.path), c.absolute) << c.path;
        EXPECT_EQ(path::isAbsolute(WideString(c.path).c_str()), c.absolute) << c.path;
        EXPECT_EQ(path::isAbsolute(WideString(c.path)), c.absolute) << c.path;
    }
    EXPECT_FALSE(path::isAbsolute(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(path::isAbsolute(static_cast<const WCHAR*>(nullptr)));
}

// An absolute tail, by the rule of isAbsolute, replaces the base: "host:/d" does, "host:d" does
// not. An empty base adds no separator, which would turn "x" into "/x". An empty tail still gets
// one, so "/c" becomes "/c/", and slashes already doubled are kept.
TEST(PathText, JoinAddsOneSeparatorAndKeepsAnAbsoluteTail) {
    struct Case {
        const char* base;
        const char* tail;
        const char* joined;
    } cases[] = {
        {"/c", "x", "/c/x"},
        {"/c/", "x", "/c/x"},
        {"/c", "/d", "/d"},
        {"", "x", "x"},
        {"", "", ""},
        {"/c", "", "/c/"},
        {"/c//", "x//y", "/c//x//y"},
        {"a", "host:/d", "host:/d"},
        {"a", "host:d", "a/host:d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(units(path::join(WideString(c.base), WideString(c.tail))),
                  units(WideString(c.joined)))
            << c.base << " + " << c.tail;
        EXPECT_EQ(bytes(path::join(NarrowString(c.base), NarrowString(c.tail))), c.joined)
            << c.base << " + " << c.tail;
    }
}

// The name is what follows the last slash, and the parent is what comes before it without its
// trailing slashes: "/a//b" gives "b" and "/a". When only slashes are left they stay, so "//a" has
// the parent "//". Joining the two again may therefore give a different text, here "/a/b".
TEST(PathText, FileNameAndParentTakeAPathApart) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* parent;
    } cases[] = {
        {"/a/b.vkr", "b.vkr", "/a"},
        {"/a/b", "b", "/a"},
        {"/a/b/", "", "/a/b"},
        {"/a", "a", "/"},
        {"a", "a", ""},
        {"host:/a", "a", "host:"},
        {"//", "", "//"},
        {"/", "", "/"},
        {"", "", ""},
        {"/a//b", "b", "/a"},
        {"/a/b//", "", "/a/b"},
        {"//a", "a", "//"},
        {"a/b", "b", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(units(path::fileName(WideString(c.path))), units(WideString(c.fileName)))
            << c.path;
        EXPECT_EQ(units(path::parent(WideString(c.path))), units(WideString(c.parent))) << c.path;
    }
}

// Changes the string in place, and a second call changes nothing. An empty path is refused, since
// a slash added to it would name the root.
TEST(PathText, AddTrailingSlashAppendsOnlyWhenMissing) {
    WideString p(u"/c/x");
    path::addTrailingSlash(p);
    EXPECT_EQ(units(p), u"/c/x/");
    path::addTrailingSlash(p);
    EXPECT_EQ(units(p), u"/c/x/");
    WideString empty;
    EXPECT_THROW(path::addTrailingSlash(empty), zq::vyn::exception::InvalidArgument);
}

// Each ".." cancels one name to its left. In "/a/b/../../c/./d/", read from the end, "d" stays,
// "." goes, "c" stays and the two ".." take away "b" and "a", leaving "/c/d/". A ".." with no name
// left to cancel gives the empty string, as do "..." and a relative path. Names such as ".hidden"
// are ordinary.
TEST(PathText, NormalizeResolvesDotsFromTheBack) {
    struct Case {
        const char* path;
        const char* normalized;
    } cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"/a/b/..", "/a"},
        {"/a/./b/", "/a/b/"},
        {"/a/..", "/"},
        {"/..", ""},
        {"/a/../..", ""},
        {"/a/.../b", ""},
        {"host:/x/../y", "host:/y"},
        {"/a//b", "/a//b"},  // no dot: unchanged, doubled slash and all
        {"/a//./b", "/a//b"},
        {"/a/b/../../c/./d/", "/c/d/"},
        {"/.hidden/x", "/.hidden/x"},
        {"/a/b.vkr", "/a/b.vkr"},
        {"/a/./", "/a/"},
        {"a/./b", ""},  // relative
        {"", ""},
        {"./x", ""},
    };
    // The empty result stands for a refusal as well as for empty input, and nothing is raised, so
    // a caller has to check for it.
    for (const Case& c : cases) {
        EXPECT_EQ(units(path::normalize(WideString(c.path))), units(WideString(c.normalized)))
            << c.path;
    }
}

// Text operations keep units above 0xFF; they do not turn them into "?". In the last case ".."
// cancels a name made of such a unit just like any other.
TEST(PathText, WideUnitsPassThroughUnchanged) {
    const WideString base(u"/c/\u0394");
    EXPECT_EQ(units(path::join(base, WideString(u"\u4e2d.vkr"))), u"/c/\u0394/\u4e2d.vkr");
    EXPECT_EQ(units(path::fileName(WideString(u"/c/\u4e2d.vkr"))), u"\u4e2d.vkr");
    EXPECT_EQ(units(path::normalize(WideString(u"/c/./\u0394/../\u4e2d"))), u"/c/\u4e2d");
}

}  // namespace
