// settings, identity, cookie and url: the module's answers from the settings
// file and the jar; the files the changing commands create or change, and
// the looking commands' lines about what the module's call would store.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tool_root.h"


namespace vks_test {
namespace {

using Json = nlohmann::json;

// The answer's own members; the envelope every document has is checked and
// left out.
Json answer(const ToolRun& run) {
    EXPECT_NE(run.out, "") << run.err;
    if (run.out.empty()) return Json();
    Json document = Json::parse(run.out);
    EXPECT_EQ(document["schema"], 1);
    EXPECT_TRUE(document["command"].is_string());
    document.erase("schema");
    document.erase("command");
    return document;
}

TEST(ToolSettings, ServerDefaultsForIndexThreeAndNoFileLeft) {
    ToolRoot root;
    const ToolRun run = root.run({"--json", "settings", "server"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(answer(run), Json({{"file", "/c/zq-rt/system/zul.ini"},
                                 {"index", 3},
                                 {"remote_enabled", true},
                                 {"bootstrap_endpoint", "62602"},
                                 {"remote_protocol", "ncacn_ip_tcp"},
                                 {"remote_endpoint", "51700"},
                                 {"remote_event_port", "57616"},
                                 {"local_protocol", "ncalrpc"},
                                 {"local_endpoint", "61900"},
                                 {"event_name_suffix", ""},
                                 {"backup_frequency", 86400},
                                 {"last_cookie", 0},
                                 {"result", "S_OK"},
                                 {"warnings", Json::array()}}));
    // The module's call would create the settings file and give the jar a
    // cookie; looking says so and stores neither.
    EXPECT_FALSE(root.files().exists(root.systemFile("zul.ini")));
    EXPECT_FALSE(root.files().exists(root.systemFile("vksjar.ini")));
    const ToolRun table = root.run({"settings", "server"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err,
              "vkstool: /c/zq-rt/system/zul.ini does not exist; the module's first call creates it "
              "empty\n"
              "vkstool: the jar holds no last cookie; the module's first call stores 0\n");
    EXPECT_FALSE(root.files().exists(root.systemFile("zul.ini")));
}

// Looking reads the values by the module's rules: numbers as the C library
// reads them, values cut to the module's buffers, the jar's cookie.
TEST(ToolSettings, ServerLooksAtStoredValuesByTheModulesRules) {
    struct Case {
        const char* what;
        std::string settings;
        const char* key;
        Json expected;
    };
    const std::string longValue(80, '7');
    const Case cases[] = {
        {"remote access off", "RemoteServerEnabled3 = 0", "remote_enabled", false},
        {"remote access by any other number", "RemoteServerEnabled3 = -2", "remote_enabled", true},
        {"a frequency read up to its first non-digit", "MaxBackupFrequency = 12x",
         "backup_frequency", 12},
        {"a suffix", "EventNameAppend3 = _a", "event_name_suffix", "_a"},
        {"an endpoint", "LocalServerEndpoint3 = 61999", "local_endpoint", "61999"},
        {"an endpoint cut to 63 bytes", "BootstrapEndpoint3 = " + longValue, "bootstrap_endpoint",
         longValue.substr(0, 63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRoot root;
        root.files().writeFile(root.systemFile("zul.ini"), "[STORAGE]\n" + c.settings + "\n");
        root.files().writeFile(root.systemFile("vksjar.ini"),
                               "[CookieSection]\nLastServerCookie = -9\n");
        const ToolRun run = root.run({"--json", "settings", "server"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Json settings = answer(run);
        EXPECT_EQ(settings[c.key], c.expected);
        EXPECT_EQ(settings["last_cookie"], -9);
    }
}

TEST(ToolSettings, ServerOfAFileThatCannotBeLoadedFailsWithNothingProduced) {
    ToolRoot root;
    root.files().writeFile(root.systemFile("zul.ini/inside"), "");
    const ToolRun run = root.run({"--json", "settings", "server"});
    EXPECT_EQ(run.status, 1);
    const Json settings = answer(run);
    EXPECT_EQ(settings["result"], "VKS_E_INI_LOAD_FAILED");
    EXPECT_EQ(settings["local_endpoint"], nullptr);
    EXPECT_EQ(settings["last_cookie"], nullptr);
}

TEST(ToolSettings, IndexWithoutEndpointsPrintsWhatThereIsThenTheFailure) {
    ToolRoot root;
    // Files of their own, so that nothing would be stored and no line says so.
    root.files().writeFile(root.systemFile("zul.ini"), "");
    root.files().writeFile(root.systemFile("vksjar.ini"),
                           "[CookieSection]\nLastServerCookie = 0\n");
    const ToolRun run = root.run({"--json", "settings", "server", "--index", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vkstool: vksGetServerSettings answered E_FAIL (0x80004005)\n");
    const Json settings = answer(run);
    EXPECT_EQ(settings["bootstrap_endpoint"], nullptr);
    EXPECT_EQ(settings["local_endpoint"], nullptr);
    EXPECT_EQ(settings["backup_frequency"], 86400);
    EXPECT_EQ(settings["result"], "E_FAIL");

    const ToolRun table = root.run({"settings", "server", "--index", "2"});
    EXPECT_EQ(table.status, 1);
    EXPECT_NE(table.out.find("bootstrap endpoint: (not set)\n"), std::string::npos) << table.out;
}

TEST(ToolSettings, ServerReadsTheExampleSettingsAndNamedFiles) {
    ToolRoot root;
    root.layExampleSystem();
    root.files().writeFile(root.systemFile("line2.ini"),
                           "[STORAGE]\nLocalServerEndpoint7 = 61977\n");

    const ToolRun example = root.run({"settings", "server"});
    ASSERT_EQ(example.status, 0) << example.err;
    EXPECT_NE(example.out.find("event name suffix:  _line1\n"), std::string::npos) << example.out;
    EXPECT_NE(example.out.find("backup frequency:   3600\n"), std::string::npos) << example.out;

    // The file may be named with its ".ini" or without; no "line2.ini.ini"
    // appears.
    for (const char* file : {"line2", "line2.ini", "line2.INI"}) {
        const ToolRun named =
            root.run({"--json", "settings", "server", "--file", file, "--index", "7"});
        EXPECT_EQ(named.status, 1) << file;
        const Json settings = answer(named);
        EXPECT_EQ(settings["file"], "/c/zq-rt/system/line2.ini") << file;
        EXPECT_EQ(settings["local_endpoint"], "61977") << file;
        EXPECT_EQ(settings["remote_protocol"], nullptr);
    }
    EXPECT_FALSE(root.files().exists(root.systemFile("line2.ini.ini")));
    EXPECT_FALSE(root.files().exists(root.systemFile("line2.INI.ini")));
}

TEST(ToolSettings, LocalClientOfAnOfflineStorageIsAllocatedAnEndpointEachTime) {
    ToolRoot root;
    for (const char* expected : {"61901", "61902"}) {
        const ToolRun run =
            root.run({"--json", "settings", "client", "--storage", "line2", "--allocate"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Json settings = answer(run);
        EXPECT_EQ(settings["file"], "/c/zq-rt/system/line2.ini");
        EXPECT_EQ(settings["endpoint"], expected);
        EXPECT_EQ(settings["protocol"], "ncalrpc");
        EXPECT_EQ(settings["event_port"], nullptr);
    }
    EXPECT_NE(root.files().readFile(root.systemFile("vksjar.ini")).find("NextEndpt = 61903"),
              std::string::npos);
    EXPECT_TRUE(root.files().exists(root.systemFile("line2.ini")));

    const ToolRun remote = root.run({"--json", "settings", "client", "--remote", "--allocate"});
    ASSERT_EQ(remote.status, 0) << remote.err;
    const Json settings = answer(remote);
    EXPECT_EQ(settings["protocol"], "ncacn_ip_tcp");
    EXPECT_EQ(settings["endpoint"], "51700");
    EXPECT_EQ(settings["event_port"], "57616");
}

TEST(ToolSettings, CacheLimits) {
    ToolRoot root;
    const ToolRun defaults = root.run({"--json", "settings", "cache"});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    const Json limits = answer(defaults);
    EXPECT_EQ(limits["object_cache_limit"], 50000);
    EXPECT_EQ(limits["object_cache_flush_percentage"], 20);
    EXPECT_EQ(limits["buffer_cache_limit"], 33554432);
    EXPECT_EQ(limits["buffer_cache_flush_percentage"], 50);

    root.files().writeFile(root.systemFile("big.ini"),
                           "[STORAGE]\nClientBufferCacheLimit = 4294967295\n");
    const ToolRun big = root.run({"--json", "settings", "cache", "--storage", "big"});
    ASSERT_EQ(big.status, 0) << big.err;
    EXPECT_EQ(answer(big)["buffer_cache_limit"], 4294967295u);
}

TEST(ToolSettings, IdentityIsCreatedOnceAndKept) {
    ToolRoot root;
    root.layRpcModule();
    // Looking makes none and stores nothing.
    const ToolRun none = root.run({"--json", "identity"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(answer(none)["identity"], nullptr);
    EXPECT_EQ(answer(none)["stored"], false);
    EXPECT_FALSE(root.files().exists(root.systemFile("vksjar.ini")));

    const ToolRun first = root.run({"identity", "--create"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.out.size(), 39u) << first.out;
    for (const char* again : {"--create", "--json"}) {
        const ToolRun second = root.run({"--json", "identity", again});
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(answer(second)["identity"], first.out.substr(0, 38)) << again;
    }
    EXPECT_NE(root.files()
                  .readFile(root.systemFile("vksjar.ini"))
                  .find("ServerIdentity = " + first.out.substr(0, 38)),
              std::string::npos);
}

TEST(ToolSettings, IdentityWithoutTheRpcModuleFails) {
    ToolRoot root;
    const ToolRun run = root.run({"identity", "--create"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vkstool: vksGetServerIdentity: the RPC module /c/zq-rt/system/zqrpcs.out could "
              "not be loaded (put the platform's zqrpcs.out in the system directory)\n");
}

TEST(ToolSettings, CookieIsStoredAndReadBack) {
    ToolRoot root;
    const ToolRun none = root.run({"cookie"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "0\n");
    EXPECT_EQ(none.err,
              "vkstool: the jar holds no last cookie; the module's first call stores 0\n");
    EXPECT_EQ(answer(root.run({"--json", "cookie"})),
              Json({{"last_cookie", 0}, {"stored", false}, {"warnings", Json::array()}}));
    EXPECT_FALSE(root.files().exists(root.systemFile("vksjar.ini")));
    EXPECT_FALSE(root.files().exists(root.systemFile("zul.ini")));
    const ToolRun set = root.run({"cookie", "set", "-5"});
    ASSERT_EQ(set.status, 0) << set.err;
    const ToolRun shown = root.run({"--json", "cookie"});
    EXPECT_EQ(answer(shown),
              Json({{"last_cookie", -5}, {"stored", true}, {"warnings", Json::array()}}));
    EXPECT_EQ(root.run({"cookie"}).err, "");
    const ToolRun tooBig = root.run({"cookie", "set", "2147483648"});
    EXPECT_EQ(tooBig.status, 2);
}

TEST(ToolSettings, UrlReadsTheSystemDirectorysSettingsWhereverTheToolRuns) {
    ToolRoot root;
    root.files().writeFile(root.systemFile("zul.ini"), "[STORAGE]\nLocalServerEndpoint3 = 61999\n");
    root.files().writeFile("/elsewhere/zul.ini", "[STORAGE]\nLocalServerEndpoint3 = 1\n");
    const ToolRun run = root.run({"url"}, root.files().hostPath("/elsewhere"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "127.0.0.1:61999\n");
    EXPECT_EQ(run.err, "");
}

TEST(ToolSettings, UrlOfAMissingSettingsFileIsTheDefaultAndCreatesNothing) {
    ToolRoot root;
    const ToolRun run = root.run({"url"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "127.0.0.1:61900\n");
    EXPECT_EQ(run.err,
              "vkstool: /c/zq-rt/system/zul.ini does not exist; the module's first call creates it "
              "empty\n");
    EXPECT_FALSE(root.files().exists(root.systemFile("zul.ini")));
}

TEST(ToolSettings, NamesThatWouldLeaveTheSystemDirectoryOrTheJarsDialectAreRefused) {
    ToolRoot root;
    // Each name breaks one rule on its own, so the message tells which rule refused it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"settings", "server", "--file", "../elsewhere"},
         "the settings file name \"../elsewhere\" must name no directory"},
        {{"settings", "client", "--storage", "line 2"},
         "the storage name \"line 2\" must hold no white space or control characters"},
        {{"settings", "cache", "--storage", ""}, "the storage name must not be empty"},
    };
    for (const auto& [arguments, message] : cases) {
        const ToolRun run = root.run(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "vkstool: " + message + "\n");
    }
    // A server settings run that goes through leaves a jar behind, as the first settings test
    // shows. Its absence here means the names were refused before anything was written to it.
    EXPECT_FALSE(root.files().exists(root.systemFile("vksjar.ini")));
}

}  // namespace
}  // namespace vks_test
