// check, check --product, merge --dry-run, settings client --peek and graph:
// the commands that look a system directory over.  Each damage of an
// installed example system is found as exactly its findings; the installed
// system itself has none; and none of these commands changes a byte,
// creates a file or leaves a lock.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "installed_system.h"
#include "tool_root.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Built before k_Vkr, which is made from it: constants of one source file are initialised in the
// order they stand in.
const std::string k_System = "/c/zq-rt/system/";


// severity, file, and the place as a person reads it: "[section] key",
// "[section]" or nothing
using Found = std::tuple<std::string, std::string, std::string>;

// The section is looked at first, so a finding without one has no place at all. Section "ZTwin"
// with key "Identifier" gives "[ZTwin] Identifier", and with a null key just "[ZTwin]".
std::string placeOf(const Json& finding) {
    if (finding["section"].is_null()) return "";
    const std::string section = "[" + finding["section"].get<std::string>() + "]";
    return finding["key"].is_null() ? section : section + " " + finding["key"].get<std::string>();
}

// Keeps the order of the answer, so a comparison with an expected list checks the order of the
// findings too, and a finding told twice fails it.
std::vector<Found> findings(const Json& answer) {
    std::vector<Found> found;
    for (const Json& finding : answer["findings"])
        found.emplace_back(finding["severity"], finding["file"], placeOf(finding));
    return found;
}

// The strict run must exit with 0, which rules out errors and warnings; the empty list rules out
// notes as well, which a strict check lets pass. The second run covers the text for people, where
// the error stream has to stay empty.
TEST(ToolCheck, AnInstalledExampleSystemHasNoFindings) {
    InstalledSystem system;
    const ToolRun run = system.root().run({"--json", "check", "--strict"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(findings(Json::parse(run.out)), std::vector<Found>{});
    const ToolRun table = system.root().run({"check"});
    EXPECT_EQ(table.out, "nothing to report\n");
    EXPECT_EQ(table.err, "");
}

// One way to spoil an installed system and what check then says. The expected findings stand in
// the order check lists them, and status is that of a check without --strict; the strict status is
// derived from the two. The name becomes part of a gtest case name, so it has to be unique and
// made of letters and digits.
struct Damage {
    const char* name;
    std::function<void(const InstalledSystem&)> apply;
    std::vector<Found> expected;
    int status;
};

const std::string k_Vkr = k_System + "vks.vkr";

// A product installed a while ago with a second component whose name is
// too long to be recorded in "VKRContentsSection": a merge warns of it.
void layLongProduct(const InstalledSystem& s) {
    // The same 90 characters serve as component name, as its value and as section name, so the
    // product is consistent and the length is all there is to warn of.
    const std::string longName(90, 'K');
    s.write(
        "long.vkr",
        "[ZULComponents]\nLongExpert = LongExpert\n" + longName + " = " + longName +
            "\n[LongExpert]\n"
            "Identifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F60}\nFileName = motionexperts.vke\n[" +
            longName +
            "]\nIdentifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F61}\nFileName = "
            "motionexperts.vke\n");
    fs::last_write_time(s.host("long.vkr"),
                        fs::last_write_time(s.host("long.vkr")) - std::chrono::hours(1));
}

// Each case starts from its own installed system and is kept to one damage, so that a finding can
// be traced to its cause. Status 3 goes with the cases that expect an error; those with only
// warnings or notes expect 0.
std::vector<Damage> damages() {
    return {
        {"RegistrationReadInPart",
         [](const InstalledSystem& s) { s.write("vks.vkr", "\xFF\xFE[ZUL]\r\n"); },
         // Its stamps are lost with the rest: a start merges every product again.
         {{"error", k_Vkr, ""},
          {"error", k_Vkr, "[ZULComponents] vksdd"},
          {"note", k_System + "io.vkr", ""},
          {"note", k_System + "motion.vkr", ""},
          {"note", k_System + "safety.vkr", ""},
          {"note", k_Vkr, "[iodd] FragmentRegistered"},
          {"note", k_Vkr, "[motiondd] FragmentRegistered"},
          {"note", k_Vkr, "[safetydd] FragmentRegistered"}},
         3},
        {"StoreDictionaryMissing",
         [](const InstalledSystem& s) { s.replace("vks.vkr", "vksdd = \"vksdd\"\r\n", ""); },
         {{"error", k_Vkr, "[ZULComponents] vksdd"}},
         3},
        {"ComponentWithoutSection",
         [](const InstalledSystem& s) { s.addComponent("ZGhost", ""); },
         {{"error", k_Vkr, "[ZULComponents] ZGhost"}},
         3},
        {"SectionWithoutIdentifier",
         [](const InstalledSystem& s) {
             // FileName leads to the dictionary file that is already installed, so no missing file
             // is reported beside the missing identifier.
             s.addComponent("ZNoId", "FileName = \"" + k_System + "vksdd.out\"\r\n");
         },
         {{"error", k_Vkr, "[ZNoId]"}},
         3},
        {"SectionWithoutFileName",
         [](const InstalledSystem& s) {
             // The identifier is well formed, which leaves the absent FileName as the one thing to
             // find.
             s.addComponent("ZNoFile", "Identifier = \"5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F60\"\r\n");
         },
         {{"error", k_Vkr, "[ZNoFile]"}},
         3},
        {"IdentifierThatDoesNotParse",
         [](const InstalledSystem& s) {
             // The last group loses one digit, 11 instead of 12. The finding names the key, while
             // a section without any Identifier is reported by its section alone.
             s.replace("vks.vkr", "Identifier = \"12E25296-66A5-4FA8-B39B-61423E25C04C\"",
                       "Identifier = \"12E25296-66A5-4FA8-B39B-61423E25C04\"");
         },
         {{"error", k_Vkr, "[DriveResourceExpert] Identifier"}},
         3},
        {"IdentifierOfTwoComponents",
         [](const InstalledSystem& s) {
             // The identifier is the one DriveResourceExpert already has, as the case above shows.
             // The error is placed at the added component, not at the one that had the identifier
             // first.
             s.addComponent(
                 "ZTwin",
                 "FileName = \"" + k_System +
                     "vksdd.out\"\r\nIdentifier = \"12E25296-66A5-4FA8-B39B-61423E25C04C\"\r\n");
         },
         // The merge tells it too, naming the product's component.
         {{"error", k_Vkr, "[ZTwin] Identifier"}, {"warning", k_System + "motion.vkr", ""}},
         3},
        {"DictionaryFileMissing",
         [](const InstalledSystem& s) { fs::remove(s.host("iodd.out")); },
         {{"error", k_System + "iodd.out", "[iodd]"}},
         3},
        {"ExpertFileMissing",
         [](const InstalledSystem& s) { fs::remove(s.host("ioexperts.vke")); },
         {{"error", k_System + "ioexperts.vke", "[IoChannelResourceExpert]"},
          {"error", k_System + "ioexperts.vke", "[IoModuleExpert]"}},
         3},
        {"NamesAMergeSkips",
         [](const InstalledSystem& s) { layLongProduct(s); },
         {{"warning", k_System + "long.vkr", ""}, {"note", k_System + "long.vkr", ""}},
         0},
        {"NamesAMergeSkippedBefore",
         [](const InstalledSystem& s) {
             // Same product as in the case before, but now a real merge runs ahead of the check.
             // The product then counts as merged, so its note is gone, while the warning about the
             // long name stays.
             layLongProduct(s);
             // The merge tells that the product lost a component.
             EXPECT_EQ(s.root().run({"merge"}).status, 1);
         },
         {{"warning", k_System + "long.vkr", ""}},
         0},
        {"ProductChangedAndGone",
         [](const InstalledSystem& s) {
             // Only the date moves, the bytes stay: a product counts as changed when its time
             // differs from the recorded stamp, even if it is now older.
             fs::last_write_time(s.host("motion.vkr"),
                                 fs::last_write_time(s.host("motion.vkr")) - std::chrono::hours(2));
             // A product that is gone gives a note and no error, so the whole case still exits
             // with 0.
             fs::remove(s.host("safety.vkr"));
         },
         {{"note", k_System + "motion.vkr", ""},
          {"note", k_System + "safety.vkr", ""},
          {"note", k_Vkr, "[motiondd] FragmentRegistered"}},
         0},
        {"SettingsFileReadInPart",
         [](const InstalledSystem& s) { s.append("zul.ini", "a key without its equals sign\n"); },
         {{"error", k_System + "zul.ini", ""}},
         3},
        {"JarReadInPart",
         [](const InstalledSystem& s) { s.write("vksjar.ini", "LastServerCookie = 3\n"); },
         {{"error", k_System + "vksjar.ini", ""}},
         3},
        {"NextEndpointOutOfRange",
         [](const InstalledSystem& s) {
             // The number is reported at its key as a warning, unlike the shared endpoint in the
             // next case, which is an error.
             s.write("vksjar.ini", "[OfflineStorageSection]\nNextEndpt = 62101\n");
         },
         {{"warning", k_System + "vksjar.ini", "[OfflineStorageSection] NextEndpt"}},
         0},
        {"TwoStoragesOneEndpoint",
         [](const InstalledSystem& s) {
             // line2 and line3 both hold 61901, and the error falls on line3, the later entry.
             // NextEndpt lies above both and adds no finding of its own.
             s.write("vksjar.ini",
                     "[OfflineStorageSection]\nNextEndpt = 61903\nline2 = 61901\nline3 = 61901\n");
         },
         {{"error", k_System + "vksjar.ini", "[OfflineStorageSection] line3"}},
         3},
        {"LeftoversOfKilledWriters",
         [](const InstalledSystem& s) {
             // The two files are written in the opposite order to the one expected below, where
             // "ini$$7.TMP" comes before "vksjar.ini.bad".
             s.write("vksjar.ini.bad", "[CookieSection]\n");
             s.write("ini$$7.TMP", "[Half");
         },
         {{"warning", k_System + "ini$$7.TMP", ""}, {"warning", k_System + "vksjar.ini.bad", ""}},
         0},
    };
}

// Carries no state: the system is made inside the test body, so no case sees the damage of
// another.
class ToolCheckFinds : public ::testing::TestWithParam<Damage> {};

TEST_P(ToolCheckFinds, ExactlyTheFindingsOfTheDamage) {
    InstalledSystem system;
    // Runs on the installed system before the tool is started; a damage may itself run the tool,
    // as the one with the earlier merge does.
    GetParam().apply(system);
    const ToolRun run = system.root().run({"--json", "check"});
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    const Json answer = Json::parse(run.out);
    EXPECT_EQ(findings(answer), GetParam().expected) << answer.dump(2);
    for (const Json& finding : answer["findings"]) {
        EXPECT_NE(finding["problem"], "");
        EXPECT_NE(finding["action"], "");
    }
    // Warnings fail only a strict check.
    if (GetParam().status == 0) {
        // Worked out from the expected list instead of being stored in each case:
        // ProductChangedAndGone has notes only and stays at 0, while NamesAMergeSkips has a
        // warning and turns to 3. Cases with an error are left out, since they fail without
        // --strict already.
        const bool warned =
            std::any_of(GetParam().expected.begin(), GetParam().expected.end(),
                        [](const Found& found) { return std::get<0>(found) == "warning"; });
        EXPECT_EQ(system.root().run({"check", "--strict"}).status, warned ? 3 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, ToolCheckFinds, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // Without this, gtest would number the cases, and a failure would not
                             // tell which damage it was.
                             return info.param.name;
                         });

// The start of the names of the root's lock files in /dev/shm: other
// tests that run at the same time have locks of their own roots.
std::string lockPrefixOf(const std::string& root) {
    // Lock names depend on the root set in this process, so it is set here first, and it stays set
    // after the return.
    zqrtSetRoot(root.c_str());
    char name[ZQRT_SEM_NAME_MAX];
    // No file name can hold a slash, so this answer matches nothing in /dev/shm and the snapshot
    // then covers the files alone.
    if (zqrtSemName("", name, sizeof name) != 0) return "/";
    const std::string text(name + 1);
    // Cuts before the second hyphen: "a-b-c" gives "a-b". With fewer than two hyphens the whole
    // text is kept.
    return text.substr(0, text.find('-', text.find('-') + 1));
}

// Every file and directory under a root with its mode, time and contents, and
// the root's lock files of /dev/shm.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // lstat describes a link itself, not what it points to.
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        // The nanoseconds catch a file rewritten with the same bytes within one second. For a
        // directory below the root, the time also shows a file that was created in it and removed
        // again.
        std::string state = std::to_string(status.st_mode) + " " +
                            std::to_string(static_cast<long long>(status.st_mtim.tv_sec)) + "." +
                            std::to_string(static_cast<long long>(status.st_mtim.tv_nsec));
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            // The contents by their size and hash: a failure then names
            // the file without printing a module's bytes.
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            state += " " + std::to_string(bytes.size()) + " bytes #" +
                     std::to_string(std::hash<std::string>{}(bytes));
        }
        files[entry.path().string()] = state;
    }
    std::error_code error;
    const std::string locks = lockPrefixOf(root);
    // With the error code given, a host without /dev/shm yields an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm", error)) {
        // Searched for anywhere in the name, because the system may put its own prefix before a
        // semaphore's name. A lock counts by its presence alone, so its value stays empty.
        if (entry.path().filename().string().find(locks) != std::string::npos)
            files["shm:" + entry.path().string()] = "";
    }
    return files;
}

TEST(ToolCheck, LookingChangesNoByteCreatesNoFileAndTakesNoLock) {
    InstalledSystem system;
    // A registration file read in part (a registrar would keep a ".bad"
    // copy), a product not merged yet, no jar (a client call would create
    // one) and no settings file of the storage.
    system.write("vks.vkr", "\xFF\xFE[ZUL]\r\n");
    // The shifted date no longer fits the time at which the product was installed, so the commands
    // have a pending merge to report and not to carry out.
    fs::last_write_time(system.host("motion.vkr"),
                        fs::last_write_time(system.host("motion.vkr")) - std::chrono::hours(2));
    // Lies outside the system's root, so the snapshots do not cover it. Making it also moves this
    // process's zqrt root, which lockPrefixOf sets back before it asks for a lock name.
    const TempRoot package;
    package.writeFile("/motion.vkr",
                      system.root().files().readFile(system.root().systemFile("motion.vkr")));
    // Taken after all preparations, so that any later difference comes from a command.
    const std::map<std::string, std::string> before = snapshot(system.root().root());
    // Several commands run both as text and as JSON, since either form of output could be the one
    // that touches a file.
    const std::vector<std::vector<std::string>> commands = {
        {"check"},
        {"--json", "check", "--strict"},
        {"check", "--product", package.hostPath("/motion.vkr")},
        {"merge", "--dry-run"},
        {"--json", "merge", "--dry-run"},
        {"settings", "client", "--storage", "line2", "--peek"},
        {"--json", "settings", "client", "--peek"},
        {"graph"},
    };
    for (const std::vector<std::string>& command : commands) {
        const ToolRun run = system.root().run(command);
        // 3 is accepted because the spoiled registration file is an error to check; other statuses
        // would mean that the command did not do its work.
        EXPECT_TRUE(run.status == 0 || run.status == 3) << command.back() << run.err;
        // Compared after each command and not once at the end, so the failure names the command
        // that left a trace.
        EXPECT_EQ(snapshot(system.root().root()), before) << command.back();
    }
}

TEST(ToolCheck, DryRunShowsTheMergeAndWritesNothing) {
    // The example system is laid but not merged, so there is no registration file yet and the dry
    // run has to announce that it would create one.
    ToolRoot root;
    root.layExampleSystem();
    const ToolRun run = root.run({"--json", "merge", "--dry-run"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json answer = Json::parse(run.out);
    EXPECT_EQ(answer["would_create"], true);
    std::map<std::string, Json> products;
    // Keyed by file, so the products of the real merge below can be looked up whatever order they
    // come in.
    for (const Json& product : answer["products"]) products[product["file"]] = product;
    EXPECT_EQ(products.at(k_System + "motion.vkr")["status"], "new");
    EXPECT_EQ(products.at(k_System + "motion.vkr")["components"],
              Json({"AxisExpert", "DriveResourceExpert", "motiondd"}));
    EXPECT_EQ(answer["awaiting_acknowledgement"], Json({"iodd", "motiondd", "safetydd"}));
    EXPECT_EQ(answer["warnings"], Json::array());
    EXPECT_FALSE(root.files().exists(root.systemFile("vks.vkr")));

    // The merge itself then does what the dry run said.
    const ToolRun merge = root.run({"--json", "merge"});
    ASSERT_EQ(merge.status, 0) << merge.err;
    const Json merged = Json::parse(merge.out);
    // at throws for a product the dry run did not list, so the test fails on an unannounced
    // product as well as on a different component list.
    for (const Json& product : merged["products"])
        EXPECT_EQ(product["components"], products.at(product["file"])["components"]);
}

TEST(ToolCheck, ProductVettedBeforeItIsCopied) {
    InstalledSystem system;
    const TempRoot package;
    // A second component whose name is too long to be recorded in
    // "VKRContentsSection": the merge warns of it.
    const std::string longName(90, 'N');
    package.writeFile(
        "/line.vkr",
        "[ZULComponents]\nLineExpert = LineExpert\n" + longName + " = " + longName +
            "\n[LineExpert]\n"
            "Identifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F60}\nFileName = lineexperts\n[" +
            longName +
            "]\nIdentifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F61}\nFileName = lineexperts\n");
    // The file stays in the package directory, yet the answer names it by the place it would have
    // in the system directory.
    const ToolRun run =
        system.root().run({"--json", "check", "--product", package.hostPath("/line.vkr")});
    EXPECT_EQ(run.status, 0) << run.err;
    const Json answer = Json::parse(run.out);
    EXPECT_EQ(answer["product"]["file"], k_System + "line.vkr");
    EXPECT_EQ(answer["product"]["status"], "new");
    // The component with the long name is missing from this list; the one warning below is what
    // tells of it.
    EXPECT_EQ(answer["product"]["components"], Json({"LineExpert"}));
    ASSERT_EQ(answer["findings"].size(), 1u) << answer.dump(2);
    EXPECT_EQ(answer["findings"][0]["severity"], "warning");
    // The same package passes the plain check above with 0, so the 3 comes from the warning under
    // --strict.
    EXPECT_EQ(
        system.root().run({"check", "--strict", "--product", package.hostPath("/line.vkr")}).status,
        3);

    // Neither a missing file nor a directory (nor a FIFO) is read, and a
    // package that cannot be read does not pass.
    for (const std::string& path : {package.hostPath("/none.vkr"), package.hostRoot()}) {
        // The first path does not exist and the second is a directory. Both have to fail without
        // --strict, with the status in the table and with an error of its own code.
        const ToolRun unreadable = system.root().run({"check", "--product", path});
        EXPECT_EQ(unreadable.status, 3) << unreadable.out;
        EXPECT_NE(unreadable.out.find("(unreadable)"), std::string::npos) << unreadable.out;
        EXPECT_NE(unreadable.out.find("error[product-unreadable]"), std::string::npos)
            << unreadable.out;
    }
}

TEST(ToolCheck, PeekShowsWhatTheStorageHolds) {
    InstalledSystem system;
    // line2 has an endpoint here and line3 has none, which gives the two answers compared below.
    system.write("vksjar.ini", "[OfflineStorageSection]\nNextEndpt = 61904\nline2 = 61902\n");
    system.write("line2.ini", "[STORAGE]\nLocalServerProtocol3 = ncalrpc\n");
    const Json known = Json::parse(
        system.root().run({"--json", "settings", "client", "--storage", "line2", "--peek"}).out);
    EXPECT_EQ(known["offline_endpoint"], "61902");
    EXPECT_EQ(known["entries"], Json({{"STORAGE", {{"LocalServerProtocol3", "ncalrpc"}}}}));
    // The storage has neither an entry nor a settings file. A null endpoint beside an unchanged
    // next endpoint of 61904 shows that the number is only told and not handed out to line3.
    const Json unknown = Json::parse(
        system.root().run({"--json", "settings", "client", "--storage", "line3", "--peek"}).out);
    EXPECT_EQ(unknown["offline_endpoint"], nullptr);
    EXPECT_EQ(unknown["next_endpoint"], "61904");
    EXPECT_EQ(unknown["file_read"], "missing");
}

TEST(ToolGraph, DotTextNamesTheProductsAndComponents) {
    InstalledSystem system;
    const ToolRun run = system.root().run({"graph"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Searching backwards from position 0 can match only at the very start, so text before the
    // graph would fail this.
    EXPECT_EQ(run.out.rfind("digraph vks {\n", 0), 0u) << run.out;
    // Three edges lead from a product to a component it brings. The last leads from a component to
    // an identifier in braces, which is not the component's own,
    // 12E25296-66A5-4FA8-B39B-61423E25C04C.
    for (const char* edge :
         {"\"product motion.vkr\" -> \"AxisExpert\";", "\"product io.vkr\" -> \"iodd\";",
          "\"product safety.vkr\" -> \"safetydd\";",
          "\"DriveResourceExpert\" -> \"{CFB0CFCD-1205-4E4B-B2B3-ABE221B2A2CC}\";"}) {
        EXPECT_NE(run.out.find(edge), std::string::npos) << edge << "\n" << run.out;
    }
}

}  // namespace
}  // namespace vks_test
