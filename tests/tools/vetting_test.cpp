// Vetting tells what an install will do: check and merge --dry-run judge the
// registry as the start's merge leaves it, a dry run predicts each product
// as the merge decides it, and merge fails for a product it does not take
// whole.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "installed_system.h"
#include "tool_root.h"

namespace vks_test {
namespace vetting {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Ends with a slash, so a file name is appended as it stands: k_System + "vks.vkr" is the path as
// the tool writes it in its answers, not a path of the host.
const std::string k_System = "/c/zq-rt/system/";


// Indexes the products of a merge's JSON answer by their "file" path. Tests look one up with at(),
// so a product that is absent from the answer throws and fails the test instead of comparing a
// null value.
std::map<std::string, Json> productsOf(const Json& answer) {
    std::map<std::string, Json> products;
    for (const Json& product : answer["products"]) products[product["file"]] = product;
    return products;
}

// code, severity, file
using Coded = std::tuple<std::string, std::string, std::string>;

// Cuts each finding down to the three values the tests compare; the wording of a finding may
// change without breaking them. Repeated findings stay in the list, so one that is reported twice
// does not equal an expectation that names it once.
std::vector<Coded> codedFindings(const Json& answer) {
    std::vector<Coded> found;
    for (const Json& finding : answer["findings"])
        found.emplace_back(finding["code"], finding["severity"], finding["file"]);
    // The order in which the check reports is no part of the expectation. Tuples sort by code,
    // then severity, then file, and Fault::expected has to be written in that same order.
    std::sort(found.begin(), found.end());
    return found;
}

// The length is spelled out because the bytes contain zeros: built from the literal alone, the
// string would stop at the first zero and hold three bytes instead of six.
const std::string k_Utf16Product = std::string("\xFF\xFE[\0Z\0", 6);

// One way to spoil an installed system and the complete list of findings that check then gives.
// The comparison is for equality, so a side effect of the fault, such as the note that a product
// is pending, has to be listed as well.
struct Fault {
    const char* name;
    std::function<void(const InstalledSystem&)> apply;
    std::vector<Coded> expected;  // sorted
};

// The table of faults, one test each. A new entry needs a name of its own, a change that works on
// a freshly installed system, and its expected findings in sorted order.
std::vector<Fault> faults() {
    return {
        {"RegistrationFileIsADirectory",
         [](const InstalledSystem& s) {
             // The file has to go first, as a directory cannot be created under a name that a file
             // holds.
             fs::remove(s.host("vks.vkr"));
             fs::create_directory(s.host("vks.vkr"));
         },
         {{"not-a-regular-file", "error", k_System + "vks.vkr"}}},
        {"RegistrationFileIsAFifo",
         [](const InstalledSystem& s) {
             fs::remove(s.host("vks.vkr"));
             // Opening a fifo for reading normally waits for a writer, so a check that simply
             // opened this path would hang instead of reporting it. The assertion leaves just this
             // lambda, not the test that called it.
             ASSERT_EQ(mkfifo(s.host("vks.vkr").c_str(), 0600), 0);
         },
         {{"not-a-regular-file", "error", k_System + "vks.vkr"}}},
        // A component named as one of the file's own sections.
        {"ComponentNameTheFileCannotHold",
         [](const InstalledSystem& s) { s.addComponent("Registration", ""); },
         {{"component-name-unholdable", "error", k_System + "vks.vkr"}}},
        {"RpcModuleMissing",
         [](const InstalledSystem& s) { fs::remove(s.host("zqrpcs.out")); },
         {{"rpc-module-missing", "error", k_System + "zqrpcs.out"}}},
        {"DictionaryThatDoesNotLoad",
         [](const InstalledSystem& s) { s.rewriteKeepingTime("iodd.out", "not a module"); },
         {{"dictionary-not-loadable", "error", k_System + "iodd.out"}}},
        // Changed, but in an encoding the reader does not take: a start
        // keeps what it brought and tries it again.
        {"ProductDamaged",
         [](const InstalledSystem& s) {
             s.write("motion.vkr", k_Utf16Product);
             // Has to follow the write, which gives the file the present time. The same order
             // holds for the other faults that write a product and then age it.
             s.age("motion.vkr", std::chrono::hours(2));
         },
         {{"product-damaged", "error", k_System + "motion.vkr"}}},
        // Dated ahead of the clock: merged, and read whole at each start
        // until its digest settles.
        {"ProductDatedAheadOfTheClock",
         [](const InstalledSystem& s) { s.age("safety.vkr", -std::chrono::hours(3)); },
         {{"awaits-acknowledgement", "note", k_System + "vks.vkr"},
          {"digest-awaits-settled-stamp", "note", k_System + "safety.vkr"},
          {"product-pending", "note", k_System + "safety.vkr"},
          {"stamp-in-future", "warning", k_System + "safety.vkr"}}},
        // The registry after the merge: the product's new section has no
        // "FileName", and its identifier is that of an installed expert.
        {"ProductSectionWithoutItsKeys",
         [](const InstalledSystem& s) {
             // The identifier belongs to DriveResourceExpert, which motion.vkr registers. That is
             // why the expected warnings fall on motion.vkr as well as on the new line.vkr.
             s.write("line.vkr",
                     "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n"
                     "Identifier = {12E25296-66A5-4FA8-B39B-61423E25C04C}\n");
             s.age("line.vkr", std::chrono::hours(1));
         },
         // Each product's merge names the other's component.
         {{"file-name-missing", "error", k_System + "vks.vkr"},
          {"identifier-shared", "error", k_System + "vks.vkr"},
          {"merge-warning", "warning", k_System + "line.vkr"},
          {"merge-warning", "warning", k_System + "motion.vkr"},
          {"product-pending", "note", k_System + "line.vkr"}}},
    };
}

class VettingFinds : public ::testing::TestWithParam<Fault> {};

// Runs the check in both forms on one spoiled system: the JSON answer is compared in full, the
// text is searched for each expected code.
TEST_P(VettingFinds, TheFindingWithItsCode) {
    InstalledSystem system;
    GetParam().apply(system);
    const ToolRun run = system.root().run({"--json", "check"});
    const Json answer = Json::parse(run.out);
    EXPECT_EQ(codedFindings(answer), GetParam().expected) << answer.dump(2);
    // With the default --fail-on level an error alone leads to status 3.
    // ProductDatedAheadOfTheClock expects three notes and a warning, so its run must exit 0; a
    // fault with at least one error must exit 3.
    const bool error =
        std::any_of(GetParam().expected.begin(), GetParam().expected.end(),
                    [](const Coded& coded) { return std::get<1>(coded) == "error"; });
    EXPECT_EQ(run.status, error ? 3 : 0) << run.err;
    // The text names the code beside the severity.
    const ToolRun text = system.root().run({"check"});
    for (const Coded& coded : GetParam().expected) {
        // For the fifo case the text must contain "error[not-a-regular-file]: ". The file is left
        // out here, as the JSON comparison has covered it.
        EXPECT_NE(text.out.find(std::get<1>(coded) + "[" + std::get<0>(coded) + "]: "),
                  std::string::npos)
            << text.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, VettingFinds, ::testing::ValuesIn(faults()),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             // Becomes the last part of the test's name, which GoogleTest requires
                             // to be unique and made of letters, digits and underscores.
                             return info.param.name;
                         });

// Checks the form of the codes, not which ones appear: a damaged registration file and a
// half-written temporary file give the check something to report.
TEST(Vetting, EveryFindingHasAStableCode) {
    InstalledSystem system;
    system.write("vks.vkr", "\xFF\xFE[ZUL]\r\n");
    system.write("ini$$3.TMP", "[Half");
    const Json answer = Json::parse(system.root().run({"--json", "check"}).out);
    // Without this an empty list would let the loop below pass with nothing examined.
    ASSERT_FALSE(answer["findings"].empty());
    for (const Json& finding : answer["findings"]) {
        // The whole code has to match: lower-case words joined by single hyphens.
        // "not-a-regular-file" passes; a capital, a digit, an underscore or a hyphen at either end
        // does not.
        EXPECT_TRUE(
            std::regex_match(finding["code"].get<std::string>(), std::regex("[a-z]+(-[a-z]+)*")))
            << finding.dump();
    }
}

// The counterpart of ForceMergesAProductWhoseFileKeptItsTime: there a rewrite under an old stamp
// goes unnoticed, here the stamp was recent at the merge and the contents are compared too.
TEST(Vetting, ARecentProductRewrittenUnderItsStampIsMergedAgain) {
    InstalledSystem system;
    // Recent when it is merged, so its digest is recorded beside its stamp.
    fs::last_write_time(system.host("safety.vkr"),
                        fs::file_time_type::clock::now() + std::chrono::minutes(1));
    // This merge must precede the rewrite, since it records the digest that the later runs compare
    // with.
    ASSERT_EQ(system.root().run({"merge"}).status, 0);
    system.rewriteKeepingTime("safety.vkr",
                              system.read("safety.vkr") + "\n[SafetyNote]\nText = again\n");

    // The dry run comes before the real merge and writes nothing, so the merge after it still
    // finds the product changed and both must give the same status.
    const Json dryRun = Json::parse(system.root().run({"--json", "merge", "--dry-run"}).out);
    EXPECT_EQ(productsOf(dryRun).at(k_System + "safety.vkr")["status"], "changed");
    // The control: a product nobody touched must not be swept along with the rewritten one.
    EXPECT_EQ(productsOf(dryRun).at(k_System + "motion.vkr")["status"], "unchanged");
    const ToolRun merge = system.root().run({"--json", "merge"});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_EQ(productsOf(Json::parse(merge.out)).at(k_System + "safety.vkr")["status"], "changed");
    EXPECT_NE(system.read("vks.vkr").find("[SafetyNote]"), std::string::npos);
}

TEST(Vetting, ADamagedProductIsPredictedKeptAndFailsTheMerge) {
    InstalledSystem system;
    // Kept to show at the end that the failed merge left the registration file the same byte for
    // byte.
    const std::string before = system.read("vks.vkr");
    system.write("motion.vkr", k_Utf16Product);
    system.age("motion.vkr", std::chrono::hours(2));

    const ToolRun dryRun = system.root().run({"--json", "merge", "--dry-run"});
    // Predicting a damaged product is a successful dry run, status 0. The real merge of the same
    // files fails with status 1.
    ASSERT_EQ(dryRun.status, 0) << dryRun.err;
    // Copied out of the map, which is a temporary and is gone after this statement.
    const Json predicted = productsOf(Json::parse(dryRun.out)).at(k_System + "motion.vkr");
    EXPECT_EQ(predicted["status"], "damaged");
    EXPECT_NE(predicted["reason"].get<std::string>().find("UTF-16"), std::string::npos)
        << predicted.dump();
    // These names cannot come from the damaged file. They are what the product registered earlier,
    // which a merge keeps.
    EXPECT_EQ(predicted["components"], Json({"AxisExpert", "DriveResourceExpert", "motiondd"}));

    const ToolRun merge = system.root().run({"merge"});
    EXPECT_EQ(merge.status, 1);
    EXPECT_NE(merge.out.find("motion.vkr  damaged"), std::string::npos) << merge.out;
    EXPECT_NE(merge.err.find("vkstool: error: " + k_System + "motion.vkr: not merged: "),
              std::string::npos)
        << merge.err;
    EXPECT_EQ(system.read("vks.vkr"), before);
}

TEST(Vetting, TheDryRunTellsTheMergesWarningsOnStandardError) {
    InstalledSystem system;
    // Ninety characters, too long for the merge to record as a component name, while the rest of
    // the product is well formed.
    const std::string longName(90, 'K');
    system.write(
        "long.vkr",
        "[ZULComponents]\n" + longName + " = " + longName + "\n[" + longName +
            "]\nIdentifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F61}\nFileName = longexperts.vke\n");
    const ToolRun run = system.root().run({"merge", "--dry-run"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("cannot be recorded"), std::string::npos) << run.out;
    // The module's own "Warning: " prefix must arrive in lower case after "vkstool: ", with the
    // long name uncut.
    EXPECT_NE(run.err.find("vkstool: warning: Component " + longName +
                           " cannot be recorded in VKRContentsSection\n"),
              std::string::npos)
        << run.err;
    // And the merge that follows fails for the component it loses.
    const ToolRun merge = system.root().run({"merge"});
    // The same product that left the dry run at status 0 makes the real merge fail, as a component
    // is lost.
    EXPECT_EQ(merge.status, 1);
    EXPECT_NE(
        merge.err.find("vkstool: error: " + k_System + "long.vkr: merged without all it registers"),
        std::string::npos)
        << merge.err;
}

TEST(Vetting, ForceMergesAProductWhoseFileKeptItsTime) {
    InstalledSystem system;
    system.rewriteKeepingTime("safety.vkr",
                              system.read("safety.vkr") + "\n[SafetyNote]\nText = kept time\n");
    // The contents differ but the time does not, so a plain merge passes the product over. The
    // missing section on the next line proves that the later find is the work of --force.
    EXPECT_EQ(productsOf(Json::parse(system.root().run({"--json", "merge"}).out))
                  .at(k_System + "safety.vkr")["status"],
              "unchanged");
    EXPECT_EQ(system.read("vks.vkr").find("[SafetyNote]"), std::string::npos);

    // --force takes the bare file name; the answer still lists the product under its full path.
    const ToolRun forced = system.root().run({"--json", "merge", "--force", "safety.vkr"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(productsOf(Json::parse(forced.out)).at(k_System + "safety.vkr")["status"], "changed");
    EXPECT_NE(system.read("vks.vkr").find("[SafetyNote]"), std::string::npos);
    // A product without a stamp is a usage error, and a dry run is no
    // forced merge.
    EXPECT_EQ(system.root().run({"merge", "--force", "none.vkr"}).status, 2);
    EXPECT_EQ(system.root().run({"merge", "--dry-run", "--force", "safety.vkr"}).status, 2);
}

// A package vetted on a machine without a system directory: the file alone.
TEST(Vetting, APackageIsVettedAloneWithoutASystemDirectory) {
    ToolRoot bare;
    // ToolRoot comes with a system directory, so it has to be removed to get the machine without
    // one.
    fs::remove_all(bare.files().hostPath(k_System));
    bare.files().writeFile("/pkg/line.vkr",
                           "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n"
                           "Identifier = not-a-guid\nFileName = lineexperts\n");
    // --product takes a path of the host and does not look under --root, so the path is translated
    // first.
    const ToolRun run =
        bare.run({"--json", "check", "--product", bare.files().hostPath("/pkg/line.vkr")});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    const Json answer = Json::parse(run.out);
    EXPECT_EQ(answer["product"]["components"], Json({"LineExpert"}));
    // Searches for the one code instead of comparing the full list, so further findings about this
    // package do not fail the test.
    bool notGuid = false;
    for (const Json& finding : answer["findings"])
        notGuid = notGuid || finding["code"] == "identifier-not-guid";
    EXPECT_TRUE(notGuid) << answer.dump(2);
}

// Against the installed base: an identifier an installed component has,
// naming it.
TEST(Vetting, APackageThatReusesAnInstalledIdentifierNamesTheComponent) {
    InstalledSystem system;
    // A root of its own keeps the package outside the installed system, as it would be before it
    // is copied there.
    const TempRoot package;
    package.writeFile(
        "/line.vkr",
        "[ZULComponents]\nLineExpert = LineExpert\n[LineExpert]\n"
        "Identifier = {12E25296-66A5-4FA8-B39B-61423E25C04C}\nFileName = lineexperts\n");
    const ToolRun run =
        system.root().run({"--json", "check", "--product", package.hostPath("/line.vkr")});
    EXPECT_EQ(run.status, 3) << run.out;
    bool named = false;
    const Json answer = Json::parse(run.out);
    for (const Json& finding : answer["findings"]) {
        // Both conditions must hold for one and the same finding: the shared identifier is
        // reported and its text names DriveResourceExpert, the installed holder.
        named = named || (finding["code"] == "identifier-shared" &&
                          finding["problem"].get<std::string>().find("DriveResourceExpert") !=
                              std::string::npos);
    }
    EXPECT_TRUE(named) << run.out;
}

}  // namespace
}  // namespace vetting
}  // namespace vks_test
