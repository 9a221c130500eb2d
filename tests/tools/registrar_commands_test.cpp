// The registrar's commands over the example system directory: the merge and
// its report across new, unchanged, changed and deleted products, the
// component table, binding classes, acknowledgement, previous dictionaries,
// dictionary loading and string resources.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tool_root.h"


namespace vks_test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The tool's answers print identifiers in capitals and in braces, and k_Axis and k_IoModule are
// compared with them as plain strings, so both must keep that form. k_Diagnostics is just passed
// in as a binding class, where case and braces do not matter.
const char* k_Diagnostics = "{359D77E9-8FFC-47EA-A7CD-F4AA0928A5A6}";
const char* k_Axis = "{83F7E986-616D-445F-A0BC-05CA05E6A500}";
const char* k_IoModule = "{9F82C232-AA39-43D0-959A-3BE708D38FC6}";

// GoogleTest builds a new fixture for each test, so each starts from its own freshly laid example
// system. Within one test the runs share m_root: a command finds what the earlier commands and
// file edits left there, so the steps of a test cannot be reordered freely. Tests that expect
// success and want structured data go through json(); those that check exact text, standard error
// or a failing status call m_root.run() themselves.
class ToolRegistrar : public ::testing::Test {
protected:
    void SetUp() override { m_root.layExampleSystem(); }

    // Takes the arguments by value, so putting "--json" in front of the command word leaves the
    // caller's list alone. A status other than 0 fails the test but does not stop it, so this
    // helper does not suit commands that are meant to fail. Empty output becomes a null Json,
    // because Json::parse throws on empty text.
    Json json(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--json");
        const ToolRun run = m_root.run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out.empty() ? Json() : Json::parse(run.out);
    }

    // Searches the merge report for the product's full board path. "absent" means that the report
    // has no entry at all, which differs from "gone", a status that the tool itself reports for a
    // deleted product. A product missing from the report thus shows up as a readable mismatch.
    std::string statusOf(const Json& merge, const std::string& product) {
        for (const Json& entry : merge["products"]) {
            if (entry["file"] == "/c/zq-rt/system/" + product) return entry["status"];
        }
        return "absent";
    }

    // Moves the file's time on from its own present time, not from the clock, so the time surely
    // differs even when the file was written a moment ago. The contents stay as they are. The file
    // must exist, since last_write_time throws otherwise.
    void touch(const std::string& name, int secondsLater) {
        const fs::path file = m_root.files().hostPath(m_root.systemFile(name));
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(secondsLater));
    }

    ToolRoot m_root;
};

// Three merges on one root, each judged against what the one before it recorded: the first finds
// no vks.vkr, the second finds nothing altered, and the third finds one product touched and one
// deleted.
TEST_F(ToolRegistrar, MergeReportsNewUnchangedChangedAndGoneProducts) {
    const Json first = json({"merge"});
    EXPECT_EQ(first["created"], true);
    for (const char* product : {"io.vkr", "motion.vkr", "safety.vkr"})
        EXPECT_EQ(statusOf(first, product), "new");
    // The report lists products by file name: io.vkr, motion.vkr, safety.vkr, so index 2 is
    // safety.vkr. Json({"safetydd"}) is an array of one string, not a string.
    EXPECT_EQ(first["products"][2]["components"], Json({"safetydd"}));
    // Dictionaries come in the order of their identifiers, not of their products: motiondd stands
    // before iodd although io.vkr is listed before motion.vkr.
    EXPECT_EQ(first["awaiting_acknowledgement"], Json({"motiondd", "iodd", "safetydd"}));

    const Json second = json({"merge"});
    EXPECT_EQ(second["created"], false);
    for (const char* product : {"io.vkr", "motion.vkr", "safety.vkr"})
        EXPECT_EQ(statusOf(second, product), "unchanged");

    // Only the time of motion.vkr moves; its bytes are the same. "changed" below therefore means a
    // different file time, not different contents.
    touch("motion.vkr", 10);
    fs::remove(m_root.files().hostPath(m_root.systemFile("safety.vkr")));
    const Json third = json({"merge"});
    EXPECT_EQ(statusOf(third, "motion.vkr"), "changed");
    EXPECT_EQ(statusOf(third, "io.vkr"), "unchanged");
    EXPECT_EQ(statusOf(third, "safety.vkr"), "gone");
    // A deleted product keeps its place in this report along with the components that went with
    // it, so the user can see what was lost.
    EXPECT_EQ(third["products"][2]["components"], Json({"safetydd"}));

    // The dictionary of the deleted product must have left the registry as well. vksdd stays,
    // since it belongs to no product file.
    const Json components = json({"components", "--type", "dictionary"});
    std::vector<std::string> names;
    for (const Json& component : components["components"]) names.push_back(component["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"motiondd", "iodd", "vksdd"}));
}

// Compares the whole text, column widths included. Components within a row are sorted without
// regard to case: for io.vkr, iodd comes before IoModuleExpert, while plain byte order would put
// the capital M first.
TEST_F(ToolRegistrar, MergeTableForPeople) {
    const ToolRun run = m_root.run({"merge"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "vks.vkr did not exist: created with the store's defaults\n"
              "PRODUCT                     STATUS  COMPONENTS\n"
              "/c/zq-rt/system/io.vkr      new     IoChannelResourceExpert, iodd, IoModuleExpert\n"
              "/c/zq-rt/system/motion.vkr  new     AxisExpert, DriveResourceExpert, motiondd\n"
              "/c/zq-rt/system/safety.vkr  new     safetydd\n"
              "awaiting acknowledgement: motiondd, iodd, safetydd\n");
}

// No merge is run first: the table already shows the products' components, with motiondd marked as
// awaiting acknowledgement. Identifier order holds within a kind, not over the whole table.
// DriveResourceExpert has {12E25296-...}, which is lower than motiondd's {14070F86-...}, yet
// motiondd is in the first row.
TEST_F(ToolRegistrar, ComponentsTableListsEveryKindInIdentifierOrder) {
    const ToolRun run = m_root.run({"components"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines(run.out);
    // One heading, the seven components of the three products (three from io.vkr, three from
    // motion.vkr, one from safety.vkr) and the store's own vksdd: 1 + 7 + 1 = 9.
    ASSERT_EQ(rows.size(), 9u) << run.out;
    EXPECT_EQ(rows[0],
              "NAME                     KIND             IDENTIFIER                              "
              "FILE                               SCHEMA  FLAGS");
    EXPECT_EQ(rows[1],
              "motiondd                 dictionary       {14070F86-5B56-4729-ABC4-B1B605BBC395}  "
              "/c/zq-rt/system/motiondd.out       4       awaits-acknowledgement");
    // A row with no flags ends right after its schema version, without trailing blanks. Experts
    // have no schema version and show "-" in that column.
    EXPECT_EQ(rows[3],
              "vksdd                    dictionary       {790F6A90-E0D8-11D3-AA15-005004D131EE}  "
              "/c/zq-rt/system/vksdd.out          0");
    EXPECT_EQ(rows[8],
              "IoChannelResourceExpert  resource-expert  {C71AD4B6-3D04-4633-A338-B7F0257DD8ED}  "
              "/c/zq-rt/system/ioexperts.vke      -       pnp=iochannel");

    const Json experts = json({"components", "--type", "object-expert"});
    // Fatal if the count is wrong, because indexing a const Json array past its end is undefined.
    ASSERT_EQ(experts["components"].size(), 2u);
    // The whole object is compared, so a key added to or dropped from an object expert's answer
    // fails here too.
    EXPECT_EQ(experts["components"][0], Json({{"name", "AxisExpert"},
                                              {"kind", "object-expert"},
                                              {"identifier", k_Axis},
                                              {"file", "/c/zq-rt/system/motionexperts.vke"},
                                              {"size", 80},
                                              {"revision", 3},
                                              {"product", "/c/zq-rt/system/motion.vkr"}}));

    // An argument the tool does not accept exits with 2; a well-formed request that cannot be met
    // exits with 1, as in UnknownComponentsAreFailures.
    const ToolRun badType = m_root.run({"components", "--type", "ui-provider"});
    EXPECT_EQ(badType.status, 2);
}

TEST_F(ToolRegistrar, ComponentByNameOrIdentifierWithItsResources) {
    // Names compare without regard to case.
    const Json drive = json({"component", "driveresourceexpert"});
    EXPECT_EQ(drive["kind"], "resource-expert");
    EXPECT_EQ(drive["pnp"], "drive");
    EXPECT_EQ(drive["product"], "/c/zq-rt/system/motion.vkr");
    EXPECT_EQ(drive["resources"],
              Json({{"DisplayName", "Drive"}, {"Description", "Finds drives on the motion bus"}}));

    // The same argument also takes an identifier, here in small letters and without braces.
    const Json dictionary = json({"component", "14070f86-5b56-4729-abc4-b1b605bbc395"});
    EXPECT_EQ(dictionary["name"], "motiondd");
    EXPECT_EQ(dictionary["prefix"], "mc");
    EXPECT_EQ(dictionary["schema_version"], 4);
    EXPECT_EQ(dictionary["last_installed_schema_version"], 3);
    // This is the mark that AcknowledgeClearsTheMarksInTheRegistrationFile looks for in vks.vkr as
    // "FragmentRegistered = 23".
    EXPECT_EQ(dictionary["fragment_registered"], 23);

    const Json store = json({"component", "vksdd"});
    // The store's own dictionary comes from no product file, so its product is null.
    EXPECT_EQ(store["product"], nullptr);
    EXPECT_EQ(store["last_installed_schema_version"], 0);
}

TEST_F(ToolRegistrar, UnknownComponentsAreFailures) {
    const ToolRun name = m_root.run({"component", "NoSuchExpert"});
    EXPECT_EQ(name.status, 1);
    EXPECT_EQ(name.err, "vkstool: no component is registered under the name NoSuchExpert\n");

    const ToolRun identifier = m_root.run({"component", "{00000001-0000-0000-0000-000000000000}"});
    EXPECT_EQ(identifier.status, 1);
    EXPECT_EQ(identifier.err,
              "vkstool: no component is registered under the identifier "
              "{00000001-0000-0000-0000-000000000000}\n");
}

TEST_F(ToolRegistrar, BindingClassListsItsExpertsInTheOrderTheyWereRead) {
    const Json experts = json({"binding", "object-expert", k_Diagnostics});
    ASSERT_EQ(experts["experts"].size(), 2u) << experts;
    // The registrar reads components in the order of "ZULComponents", which
    // the registration document keeps sorted: AxisExpert before IoModuleExpert.
    EXPECT_EQ(experts["experts"][0]["identifier"], k_Axis);
    EXPECT_EQ(experts["experts"][0]["name"], "AxisExpert");
    EXPECT_EQ(experts["experts"][1]["identifier"], k_IoModule);

    const ToolRun table =
        m_root.run({"binding", "resource-expert", "cfb0cfcd-1205-4e4b-b2b3-abe221b2a2cc"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "NAME                 IDENTIFIER                              FILE\n"
              "DriveResourceExpert  {12E25296-66A5-4FA8-B39B-61423E25C04C}  "
              "/c/zq-rt/system/motionexperts.vke\n");

    // A class no expert serves is an empty answer.
    const ToolRun none = m_root.run({"binding", "resource-expert", k_Diagnostics});
    // The same class has two object experts above, so the kind of expert is part of the lookup and
    // not just the GUID.
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "no experts\n");
    EXPECT_EQ(json({"binding", "resource-expert", k_Diagnostics})["experts"], Json::array());

    // A well-formed class that nobody serves is an empty answer with status 0, but text that is
    // not a GUID is refused with status 2.
    const ToolRun badClass = m_root.run({"binding", "object-expert", "diagnostics"});
    EXPECT_EQ(badClass.status, 2);
    EXPECT_EQ(badClass.err,
              "vkstool: not a binding class GUID: \"diagnostics\" (expected 8-4-4-4-12 hexadecimal "
              "digits, braces optional)\n");
}

// Acknowledge works on a fresh root with no merge before it, and names the same three dictionaries
// that a first merge reports as waiting.
TEST_F(ToolRegistrar, AcknowledgeClearsTheMarksInTheRegistrationFile) {
    const Json acknowledged = json({"acknowledge"});
    EXPECT_EQ(acknowledged["acknowledged"], Json({"motiondd", "iodd", "safetydd"}));
    const std::string file = m_root.files().readFile(m_root.systemFile("vks.vkr"));
    EXPECT_EQ(file.find("FragmentRegistered = 23"), std::string::npos) << file;

    // With nothing left to acknowledge the answer is an empty list, not a failure, and a merge of
    // unchanged products does not bring the marks back.
    EXPECT_EQ(json({"acknowledge"})["acknowledged"], Json::array());
    EXPECT_EQ(json({"merge"})["awaiting_acknowledgement"], Json::array());

    // A touched product is merged again and its dictionary marked again.
    touch("io.vkr", 10);
    // Only iodd is marked again; motiondd and safetydd stay acknowledged because their products
    // were not touched.
    EXPECT_EQ(json({"merge"})["awaiting_acknowledgement"], Json({"iodd"}));
}

TEST_F(ToolRegistrar, PreviousDictionariesAreListedAndRemoved) {
    EXPECT_EQ(json({"previous", "list"})["previous_dictionaries"],
              Json({"/c/zq-rt/system/Last/motiondd.out"}));
    // A file that is no part of the previous installation, laid here to show that the removal
    // picks its files and does not empty the directory. Last/vks.vkr must be gone afterwards too,
    // although "removed" names just the dictionary.
    m_root.files().writeFile(m_root.systemFile("Last/notes.txt"), "kept");

    EXPECT_EQ(json({"previous", "remove"})["removed"], Json({"/c/zq-rt/system/Last/motiondd.out"}));
    EXPECT_FALSE(m_root.files().exists(m_root.systemFile("Last/motiondd.out")));
    EXPECT_FALSE(m_root.files().exists(m_root.systemFile("Last/vks.vkr")));
    EXPECT_TRUE(m_root.files().exists(m_root.systemFile("Last/notes.txt")));

    const ToolRun empty = m_root.run({"previous", "list"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "no dictionaries of a previous installation\n");
}

TEST_F(ToolRegistrar, LoadDictionariesFailsWithTheReasonOfEachDictionaryThatDidNotLoad) {
    // Three dictionaries are spoiled in three ways, each with its own reason below: iodd is
    // deleted, safetydd becomes plain text, and motiondd is replaced by a library that needs an
    // entry point nobody provides.
    fs::remove(m_root.files().hostPath(m_root.systemFile("iodd.out")));
    m_root.files().writeFile(m_root.systemFile("safetydd.out"), "not a module");
    // Without overwrite_existing copy_file would throw, since the example system already has a
    // motiondd.out.
    fs::copy_file(VKS_UNBOUND_DICTIONARY_PATH,
                  m_root.files().hostPath(m_root.systemFile("motiondd.out")),
                  fs::copy_options::overwrite_existing);

    // Whatever the trace file says.
    for (const char* trace : {"0 0\n", "1 0\n"}) {
        m_root.files().writeFile(m_root.systemFile("vkstrace.txt"), trace);
        // Runs the tool directly because json() expects status 0. The JSON answer must be complete
        // on standard output even though the command fails.
        const ToolRun run = m_root.run({"--json", "load-dictionaries"});
        EXPECT_EQ(run.status, 1) << trace;
        const Json answer = Json::parse(run.out);
        std::map<std::string, Json> reasons;
        for (const Json& dictionary : answer["dictionaries"])
            reasons[dictionary["name"]] = dictionary["reason"];
        EXPECT_EQ(reasons["vksdd"], nullptr);
        EXPECT_EQ(reasons["iodd"], "no such file");
        EXPECT_EQ(reasons["motiondd"], "a missing entry point: vksFixtureEntryPointThatIsNowhere");
        // rfind(text, 0) == 0 tests for a prefix. What follows the opening parenthesis is not
        // compared, here or in the last of the lines below, which for that reason has no line end.
        EXPECT_EQ(reasons["safetydd"].get<std::string>().rfind("not a loadable module (", 0), 0u)
            << reasons["safetydd"];
        for (const char* line : {"vkstool: the dictionary iodd (/c/zq-rt/system/iodd.out) did not "
                                 "load: no such file\n",
                                 "vkstool: the dictionary motiondd (/c/zq-rt/system/motiondd.out) "
                                 "did not load: a missing entry "
                                 "point: vksFixtureEntryPointThatIsNowhere\n",
                                 "vkstool: the dictionary safetydd (/c/zq-rt/system/safetydd.out) "
                                 "did not load: not a loadable "
                                 "module ("}) {
            EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        }
    }
}

TEST_F(ToolRegistrar, LoadDictionariesThatAllLoadSucceeds) {
    m_root.files().writeFile(m_root.systemFile("vkstrace.txt"), "0 0\n");
    const ToolRun run = m_root.run({"load-dictionaries"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The name column is as wide as the longest name plus two blanks: motiondd has 8 letters, so
    // paths start at column 10. That is why iodd is followed by six blanks in the next test.
    EXPECT_NE(run.out.find("motiondd  /c/zq-rt/system/motiondd.out  loaded\n"), std::string::npos)
        << run.out;
}

// The tool looks for a dictionary's file where the module loads it from: a
// path that climbs above the root stays under it, as every board path does.
TEST_F(ToolRegistrar, LoadDictionariesFindsEachFileWhereTheModuleLoadsIt) {
    const std::string product = m_root.systemFile("io.vkr");
    std::string text = m_root.files().readFile(product);
    const std::string plain = "FileName = iodd.out";
    // Stops here if the example product's wording has changed, since replace() at npos would throw
    // instead of telling why.
    ASSERT_NE(text.find(plain), std::string::npos);
    // Going up from the root stays at the root, so both ".." fall away and the path means
    // /c/zq-rt/system/iodd.out. The table still shows it as the product file wrote it.
    text.replace(text.find(plain), plain.size(), "FileName = /../../c/zq-rt/system/iodd.out");
    m_root.files().writeFile(product, text);
    m_root.files().writeFile(m_root.systemFile("vkstrace.txt"), "0 0\n");

    const ToolRun run = m_root.run({"load-dictionaries"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("iodd      /../../c/zq-rt/system/iodd.out  loaded\n"), std::string::npos)
        << run.out;
}

// Without --separator the answer is the first component's text alone; with it, the texts of the
// file's components are joined, as "Axis" and "Drive" become "Axis, Drive". A file may be given by
// its bare name or its full board path, in either case of letters.
TEST_F(ToolRegistrar, StringResourcesOfAComponentFile) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"resource", "motionexperts.vke", "DisplayName"}, "Axis\n"},
        {{"resource", "/c/zq-rt/system/MOTIONEXPERTS.VKE", "DisplayName", "--separator", ", "},
         "Axis, Drive\n"},
        {{"resource", "ioexperts.vke", "Description", "--separator", "|"},
         "Configures I/O modules and their slots\n"},
    };
    json({"merge"});
    for (const auto& [arguments, out] : cases) {
        const ToolRun run = m_root.run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, out);
    }
    // A text cut at the limit says so; one that just fits does not.
    const ToolRun cut = m_root.run(
        {"resource", "motionexperts.vke", "DisplayName", "--separator", "/", "--limit", "6"});
    EXPECT_EQ(cut.status, 0) << cut.err;
    // The limit counts one byte more than the text it lets through: --limit 6 leaves 5 bytes. The
    // full text "Axis/Drive" has 4 + 1 + 5 = 10 bytes, of which "Axis/" is shown. A cut text still
    // exits with 0, and the notice goes to standard error, so standard output holds the text
    // alone.
    EXPECT_EQ(cut.out, "Axis/\n");
    EXPECT_EQ(cut.err, "vkstool: the text was cut at --limit 6 (5 of its 10 bytes shown)\n");
    const Json cutJson =
        json({"resource", "motionexperts.vke", "DisplayName", "--separator", "/", "--limit", "6"});
    EXPECT_EQ(cutJson["cut"], true);
    EXPECT_EQ(cutJson["full_length"], 10);
    // "Axis" has 4 bytes, and with the one extra byte it exactly fills a limit of 5, so no notice
    // is given.
    const ToolRun fits =
        m_root.run({"resource", "motionexperts.vke", "DisplayName", "--limit", "5"});
    EXPECT_EQ(fits.out, "Axis\n");
    EXPECT_EQ(fits.err, "");

    const ToolRun missing = m_root.run({"resource", "motionexperts.vke", "NoSuchText"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "vkstool: no component registered for the file motionexperts.vke holds a "
              "resource NoSuchText (see vkstool components and vkstool component NAME)\n");
}

TEST_F(ToolRegistrar, AMergeThatCouldNotBeSavedIsAFailure) {
    // A directory in the place of vks.vkr can neither be read as the registration file nor be
    // written as one, whatever rights the test runs with.
    fs::create_directory(m_root.files().hostPath(m_root.systemFile("vks.vkr")));
    const ToolRun run = m_root.run({"merge"});
    EXPECT_EQ(run.status, 1);
    // The merge's report is still printed, so the user sees what was found although nothing was
    // saved.
    EXPECT_NE(run.out.find("/c/zq-rt/system/motion.vkr  new"), std::string::npos) << run.out;
    // The module's warning, once, then the one error line.
    EXPECT_EQ(run.err,
              "vkstool: warning: /c/zq-rt/system/vks.vkr is not a regular file (a directory, FIFO "
              "or device); "
              "it is not read\n"
              "vkstool: error: /c/zq-rt/system/vks.vkr was not written (Is a directory): nothing "
              "was saved\n");
    // The line "vks.vkr did not exist: created..." that opens a first merge's report must be
    // missing here, as no file was made.
    EXPECT_EQ(run.out.find("created"), std::string::npos) << run.out;
}

// Uses a bare ToolRoot instead of the fixture, whose SetUp would lay the example products.
TEST(ToolRegistrarEmpty, AnEmptySystemDirectoryGetsTheStoresOwnDictionary) {
    ToolRoot root;
    const ToolRun run = root.run({"components"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "NAME   KIND        IDENTIFIER                              FILE                     "
              "  SCHEMA  FLAGS\n"
              "vksdd  dictionary  {790F6A90-E0D8-11D3-AA15-005004D131EE}  "
              "/c/zq-rt/system/vksdd.out  0\n");
    // Looking creates nothing; it says what the merge would write.
    EXPECT_FALSE(root.files().exists(root.systemFile("vks.vkr")));
    EXPECT_EQ(run.err, "vkstool: vks.vkr does not exist yet; `vkstool merge` creates it\n");
    const ToolRun merge = root.run({"merge"});
    EXPECT_EQ(merge.out,
              "vks.vkr did not exist: created with the store's defaults\n"
              "no product registration files\nno dictionary awaits acknowledgement\n");
    EXPECT_TRUE(root.files().exists(root.systemFile("vks.vkr")));
    // The table shown before the merge must equal the one read back after it. Only standard output
    // is compared, because the first run also put its notice about the missing vks.vkr on standard
    // error.
    EXPECT_EQ(root.run({"components"}).out, run.out);
}

}  // namespace
}  // namespace vks_test
