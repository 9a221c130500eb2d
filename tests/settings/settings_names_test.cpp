// Outside names that pick a settings file or a jar section: which are taken
// and which are refused before any file is opened.

#include <gtest/gtest.h>

#include <string>

#include "settings/settings_names.h"
#include "settings/settings_paths.h"

namespace {

using zq::vyn::settings::isAcceptableOfflineStorageKey;
using zq::vyn::settings::isAcceptableServerName;
using zq::vyn::settings::isAcceptableStorageName;

struct NameCase {
    const WCHAR* name;
    bool accepted;
};

TEST(StorageName, IsAPlainFileNameWithoutTheJarsLock) {
    const NameCase cases[] = {
        {u"Demo", true},
        {u"config3", true},
        {u"a.b", true},
        {u"name.with.dots", true},
        {u"host:x", true},
        {u"vksjar2", true},
        {u"vksja", true},
        {u"zul", true},
        {u"\u0100vksjar", true},  // narrows to "?VKSJAR"
        {u"", false},
        {nullptr, false},
        {u"../zul", false},
        {u"..", false},
        {u"a..b", false},
        {u"sub/name", false},
        {u"/abs", false},
        {u"back\\slash", false},
        // The jar's lock name drops ".", ":" and the case of letters.
        {u"vksjar", false},
        {u"VKSJAR", false},
        {u"vks.jar", false},
        {u"VksJar", false},
        {u"v:k.s:j.a:r", false},
        {u".vksjar", false},
        {u"vksjar.", false},
    };
    for (const NameCase& c : cases) {
        const std::u16string shown = c.name ? c.name : u"<null>";
        EXPECT_EQ(isAcceptableStorageName(c.name), c.accepted)
            << std::string(shown.begin(), shown.end());
    }
}

TEST(StorageName, PicksTheSettingsFileOrZulIni) {
    zq::vyn::WideString path;
    ASSERT_EQ(zq::vyn::settings::settingsFilePath(1, u"Demo", path), S_OK);
    EXPECT_EQ(std::u16string(path.c_str()), u"/c/zq-rt/system/Demo.ini");
    ASSERT_EQ(zq::vyn::settings::settingsFilePath(0, u"Demo", path), S_OK);
    EXPECT_EQ(std::u16string(path.c_str()), u"/c/zq-rt/system/zul.ini");
    ASSERT_EQ(zq::vyn::settings::settingsFilePath(1, nullptr, path), S_OK);
    EXPECT_EQ(std::u16string(path.c_str()), u"/c/zq-rt/system/zul.ini");
    // A refused name leaves the path as it was.
    EXPECT_EQ(zq::vyn::settings::settingsFilePath(1, u"../x", path), E_INVALIDARG);
    EXPECT_EQ(std::u16string(path.c_str()), u"/c/zq-rt/system/zul.ini");
    // A name that is refused only matters when a named file is asked for.
    EXPECT_EQ(zq::vyn::settings::settingsFilePath(0, u"../x", path), S_OK);
    EXPECT_EQ(std::u16string(zq::vyn::settings::jarPath().c_str()), u"/c/zq-rt/system/vksjar.ini");
}

TEST(ServerName, IsOneWordTheJarCanReadBack) {
    const std::u16string longest(253, u'n');
    const std::u16string tooLong(254, u'n');
    const NameCase cases[] = {
        {u"Server", true},       {u"[x]", true},           {u"a=b", true},
        {u"\u00A0nbsp", true},  // not white space in the C locale
        {longest.c_str(), true}, {tooLong.c_str(), false}, {u"", false},
        {nullptr, false},        {u"two words", false},    {u"tab\there", false},
        {u"cr\r", false},        {u"\nlf", false},         {u"vt\v", false},
        {u"ff\f", false},
    };
    for (const NameCase& c : cases) {
        const std::u16string shown = c.name ? c.name : u"<null>";
        EXPECT_EQ(isAcceptableServerName(c.name), c.accepted) << shown.size() << " units";
    }
}

// The name of an offline storage is looked up as a key of the jar, which
// the jar's reader must be able to hold: a name it would read as another
// key, a header or a piece of a continuation run could never have an entry.
TEST(OfflineStorageKey, IsAKeyTheJarReadsBackAsItself) {
    const std::u16string longest(255, u'k');
    const std::u16string tooLong(256, u'k');
    const NameCase cases[] = {
        {u"Demo", true},
        {u"a=b", true},
        {u"Line", true},
        {u"xLine", true},
        {u"Pipeline", true},
        {u"LineFeed", true},
        {u"[x", true},
        {u"\u00A0nbsp", true},
        {longest.c_str(), true},
        {tooLong.c_str(), false},
        {u"", false},
        {nullptr, false},
        {u"my storage", false},
        {u"tab\there", false},
        {u"cr\r", false},
        {u"\nlf", false},
        {u"vt\v", false},
        {u"DemoLine0001", false},
        {u"AssemblyLine_HMI", false},
        {u"xLine1234", false},
        {u"[x]", false},
        {u"NextEndpt", false},
    };
    for (const NameCase& c : cases) {
        const std::u16string shown = c.name ? c.name : u"<null>";
        EXPECT_EQ(isAcceptableOfflineStorageKey(c.name), c.accepted)
            << std::string(shown.begin(), shown.end());
    }
}

}  // namespace
