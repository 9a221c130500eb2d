// Settings files and jars edited on a PC, with CR LF line ends: the carriage
// return ends the line and is no part of any value.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "settings_test_support.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;
using vks_test::k_UntouchedText;
using vks_test::k_ZulIni;
using vks_test::take;

// The text with every line feed made CR LF.
std::string crLf(const std::string& text) {
    // The carriage return goes in just before the line feed, which the common push_back then
    // copies, so "a\nb\n" grows from four characters to six. The input must hold bare line feeds:
    // text that already had CR LF would get a second carriage return.
    std::string out;
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// Told apart by address, so a pointer the call never set is not passed to take and shows up as a
// readable mismatch.
std::u16string handedOut(WCHAR* text) {
    return text == k_UntouchedText ? u"untouched" : take(text);
}

class LineEnds : public vks_test::SettingsFiles {};

TEST_F(LineEnds, SettingsFilesWithCrLfReadAsWithLf) {
    write(k_ZulIni, crLf("[STORAGE]\nBootstrapEndpoint3 = 61977\nLocalServerEndpoint3 = 61978\n"
                         "RemoteServerProtocol3 = \"ncacn_ip_tcp\"\nEventNameAppend3 = _x\n"
                         "RemoteServerEnabled3 = 0\n"));
    write("/c/zq-rt/system/Demo.ini", crLf("[STORAGE]\nLocalServerProtocol3 = ncalrpc\n"));
    const std::string jar = crLf(
        "[OfflineStorageSection]\nKnown = 61990\nNextEndpt = 61977\n"
        "[ServerSection]\nServerIdentity = {A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}\n");
    write(k_Jar, jar);

    WCHAR* bootstrap = k_UntouchedText;
    WCHAR* protocol = k_UntouchedText;
    WCHAR* local = k_UntouchedText;
    WCHAR* suffix = k_UntouchedText;
    int32_t enabled = -7;
    // A carriage return kept in a value would show here as u"61977\r". The protocol is quoted in
    // the file, so its line end comes after the closing quote.
    EXPECT_EQ(vksGetServerSettings(3, &enabled, &bootstrap, &protocol, nullptr, nullptr, nullptr,
                                   &local, nullptr, &suffix, nullptr, 0, nullptr),
              S_OK);
    EXPECT_EQ(handedOut(bootstrap), u"61977");
    EXPECT_EQ(handedOut(protocol), u"ncacn_ip_tcp");
    EXPECT_EQ(handedOut(local), u"61978");
    EXPECT_EQ(handedOut(suffix), u"_x");
    EXPECT_EQ(enabled, 0);

    // The text's first three groups are whole numbers, while the last two are bytes in reading
    // order: 293A gives 0x29, 0x3A.
    const GUID expected = {
        0xA1B2C3D4, 0xE5F6, 0x0718, {0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90}};
    GUID identity = {};
    EXPECT_EQ(vksGetServerIdentity(&identity), S_OK);
    EXPECT_EQ(memcmp(&identity, &expected, sizeof identity), 0);
    EXPECT_EQ(read(k_Jar), jar) << "a stored identity is never rewritten";

    // The rows share one jar, so their order matters. Known has a stored endpoint and uses up
    // nothing. Demo has none and takes the next number on each call, 61977 and then 61978, which
    // leaves NextEndpt at 61979.
    const struct {
        const char16_t* storage;
        const char16_t* endpoint;
    } offline[] = {{u"Known", u"61990"}, {u"Demo", u"61977"}, {u"Demo", u"61978"}};
    for (const auto& c : offline) {
        WCHAR* endpoint = k_UntouchedText;
        // Set back each round, or the protocol of the row before could pass for this one's.
        protocol = k_UntouchedText;
        EXPECT_EQ(vksGetClientSettings(3, 0, 1, reinterpret_cast<const WCHAR*>(c.storage), nullptr,
                                       &protocol, &endpoint, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(handedOut(endpoint), std::u16string(c.endpoint));
        EXPECT_EQ(handedOut(protocol), u"ncalrpc");
    }
    // Saved again, the jar has line feeds only.
    EXPECT_EQ(read(k_Jar),
              "[OfflineStorageSection]\nKnown = 61990\nNextEndpt = 61979\n"
              "[ServerSection]\nServerIdentity = {A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}\n");
}

}  // namespace
