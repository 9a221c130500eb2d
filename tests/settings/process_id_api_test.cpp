// The process IDs of running servers, one jar section per server name.

#include <gtest/gtest.h>

#include <string>

#include "settings_test_support.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;

class ProcessIdJar : public vks_test::SettingsFiles {};

// The jar comes back in name order, not in order of insertion: [Beta?] is added last yet stands
// first. The second call for Srv replaces 100 with -42 instead of adding a key, and the sections
// already there keep their text.
TEST_F(ProcessIdJar, OneSectionPerServerWithItsLatestId) {
    const std::string others =
        "[CookieSection]\nLastServerCookie = 8\n"
        "[ServerSection]\nServerIdentity = {A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}\n";
    write(k_Jar, others);
    EXPECT_EQ(vksAddSvrProcessIDToJar(u"Srv", 100), S_OK);
    EXPECT_EQ(vksAddSvrProcessIDToJar(u"Srv", -42), S_OK);
    // The last letter lies beyond one byte, so the section name is stored with "?" in its place.
    EXPECT_EQ(vksAddSvrProcessIDToJar(u"Beta\u0142", 7), S_OK);
    EXPECT_EQ(read(k_Jar),
              "[Beta?]\nServerProcessID = 7\n"
              "[CookieSection]\nLastServerCookie = 8\n"
              "[ServerSection]\nServerIdentity = {A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}\n"
              "[Srv]\nServerProcessID = -42\n");
}

// The second call must find the section that the first one wrote. Were the 253 characters cut on
// reading, the id 2 would land in a second section and the whole-file comparison would fail.
TEST_F(ProcessIdJar, TheLongestNameIsReadBack) {
    const std::u16string longest(253, u'n');
    EXPECT_EQ(vksAddSvrProcessIDToJar(longest.c_str(), 1), S_OK);
    EXPECT_EQ(vksAddSvrProcessIDToJar(longest.c_str(), 2), S_OK);
    EXPECT_EQ(read(k_Jar), "[" + std::string(253, 'n') + "]\nServerProcessID = 2\n");
}

TEST_F(ProcessIdJar, NamesTheJarCannotReadBackAreRefused) {
    write(k_Jar, "[CookieSection]\nLastServerCookie = 8\n");
    const std::u16string tooLong(254, u'n');
    // The cast gives the null the same type as the literals; without it the braced list has no
    // single element type and does not compile.
    for (const WCHAR* name : {static_cast<const WCHAR*>(nullptr), u"", u"two words", u"tab\t",
                              u"\rcr", u"lf\n", u"v\vt", u"f\ff", tooLong.c_str()}) {
        EXPECT_EQ(vksAddSvrProcessIDToJar(name, 5), E_INVALIDARG);
    }
    EXPECT_EQ(read(k_Jar), "[CookieSection]\nLastServerCookie = 8\n");
    EXPECT_EQ(systemFiles(), std::vector<std::string>{"vksjar.ini"});
}

}  // namespace
