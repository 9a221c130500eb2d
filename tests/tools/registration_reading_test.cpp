// What the tool shows of the registration file is what the module reads of
// it: the same unescaping of values and the same joining of continuation
// entries, whatever the number of digits of their keys.  The module's own
// answer for each string resource (vksGetStringResource, through the
// resource command) is set beside the tool's reading of the section.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

const char* k_EscapesProduct =
    "[ZULComponents]\n"
    "EscapeExpert = EscapeExpert\n"
    "\n"
    "[EscapeExpert]\n"
    "Identifier = {5B0B6A61-4E0C-4C4B-9B8E-1D2C3B4A5F60}\n"
    "FileName = escapeexperts.vke\n"
    "PnP = escape\n"
    "DisplayName = \"display\"\n"
    "Description = \"description\"\n";

// Lines of vks.vkr as the merge wrote them, and what the test writes
// instead: escapes the merge would not have written ("\r" and "\x41"
// included) and runs of continuation keys of five digits.
const std::vector<std::pair<std::string, std::string>> k_HandEdits = {
    {"DisplayName = \"display\"\r\n", "DisplayName = \"Esc\\x41pes\\r\"\r\n"},
    {"Description = \"description\"\r\n",
     "Description Line00001 = \"Tab\\there, \\r is r, \"\r\n"
     "Description Line00002 = \"\\x41\\x42 and a backslash \\\\ end\"\r\n"},
    {"EscapeExpert = \"/c/zq-rt/system/escapes.vkr\"\r\n",
     "EscapeExpert Line00001 = \"/c/zq-rt/sys\"\r\n"
     "EscapeExpert Line00002 = \"tem/escapes.vkr\"\r\n"},
};

class ToolReadsRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.files().writeFile(m_root.systemFile("escapes.vkr"), k_EscapesProduct);
        // Installed a while ago, so that its stamp is recorded and later
        // constructions leave it (and vks.vkr) alone.
        const fs::path product = m_root.files().hostPath(m_root.systemFile("escapes.vkr"));
        fs::last_write_time(product, fs::last_write_time(product) - std::chrono::hours(1));
        const ToolRun merge = m_root.run({"merge"});
        ASSERT_EQ(merge.status, 0) << merge.err;
        std::string registration = m_root.files().readFile(m_root.systemFile("vks.vkr"));
        for (const auto& [written, edited] : k_HandEdits) {
            const size_t at = registration.find(written);
            ASSERT_NE(at, std::string::npos) << written << " in\n" << registration;
            registration.replace(at, written.size(), edited);
        }
        m_root.files().writeFile(m_root.systemFile("vks.vkr"), registration);
    }

    Json json(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--json");
        const ToolRun run = m_root.run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out.empty() ? Json() : Json::parse(run.out);
    }

    // Nothing was merged, so the module left the file as edited: the tool
    // read the five-digit pieces, not a rewrite of them.
    void expectFileAsEdited() {
        const std::string registration = m_root.files().readFile(m_root.systemFile("vks.vkr"));
        for (const auto& edit : k_HandEdits)
            EXPECT_NE(registration.find(edit.second), std::string::npos);
    }

    ToolRoot m_root;
};

TEST_F(ToolReadsRegistration, ResourcesAreTheModulesAnswers) {
    const Json component = json({"component", "EscapeExpert"});
    const Json expected = {{"DisplayName", "EscApesr"},
                           {"Description", "Tab\there, r is r, AB and a backslash \\ end"}};
    EXPECT_EQ(component["resources"], expected);
    for (const auto& [name, text] : expected.items()) {
        const ToolRun module = m_root.run({"resource", "escapeexperts.vke", name});
        EXPECT_EQ(module.status, 0) << module.err;
        EXPECT_EQ(module.out, text.get<std::string>() + "\n") << name;
    }
    // The product of the component, from a contents entry in two pieces.
    EXPECT_EQ(component["product"], "/c/zq-rt/system/escapes.vkr");
    expectFileAsEdited();
}

TEST_F(ToolReadsRegistration, MergeReportJoinsTheContentsEntries) {
    const Json merge = json({"merge"});
    ASSERT_EQ(merge["products"].size(), 1u) << merge;
    EXPECT_EQ(merge["products"][0], Json({{"file", "/c/zq-rt/system/escapes.vkr"},
                                          {"status", "unchanged"},
                                          {"components", {"EscapeExpert"}}}));
    expectFileAsEdited();
}

}  // namespace
}  // namespace vks_test
