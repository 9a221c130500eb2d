// Names beyond ASCII: the module keeps each byte of a product file's text as
// one unit, and the tool passes names to it and shows them by the same rule.
// A UTF-8 file's names show as written; a Latin-1 file's bytes show as
// "\xNN", alike in the table and in JSON, and can still be asked for as the
// file holds them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tool_root.h"

namespace vks_test {
namespace {

using Json = nlohmann::json;

std::string product(const std::string& component, const std::string& file,
                    const std::string& displayName) {
    return "[ZULComponents]\n" + component + " = " + component + "\n\n[" + component +
           "]\n"
           "Identifier = {6A1F3C52-9B7E-4D21-8C3A-5E0F7B2D9A14}\n"
           "FileName = " +
           file + "\nPnP = watch\nDisplayName = \"" + displayName + "\"\n";
}

// The terminal columns before `text` in `line`, counting each UTF-8 code
// point as one (the names here hold no wide characters).
size_t columnOf(const std::string& line, const std::string& text) {
    const size_t at = line.find(text);
    if (at == std::string::npos) return std::string::npos;
    size_t columns = 0;
    for (size_t i = 0; i < at; ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++columns;
    }
    return columns;
}

struct NameCase {
    const char* label;
    std::string component;  // as the product file holds it
    std::string file;       // the FileName, as the file holds it
    std::string display;    // the DisplayName, as the file holds it
    std::string shown;      // the component's name on the terminal and in JSON
    std::string shownFile;
    std::string shownDisplay;
};

class ToolNames : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        const NameCase& name = GetParam();
        m_root.files().writeFile(m_root.systemFile("watch.vkr"),
                                 product(name.component, name.file, name.display));
        const ToolRun merge = m_root.run({"merge"});
        ASSERT_EQ(merge.status, 0) << merge.err;
    }

    ToolRoot m_root;
};

TEST_P(ToolNames, ShowInTheTableAndInJson) {
    const NameCase& name = GetParam();
    const ToolRun table = m_root.run({"components"});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> rows = lines(table.out);
    ASSERT_GE(rows.size(), 2u) << table.out;
    const size_t identifierColumn = columnOf(rows[0], "IDENTIFIER");
    bool found = false;
    for (const std::string& row : rows) {
        if (row.rfind(name.shown + " ", 0) != 0) continue;
        found = true;
        EXPECT_EQ(columnOf(row, "{6A1F3C52"), identifierColumn) << table.out;
        EXPECT_NE(row.find("/c/zq-rt/system/" + name.shownFile), std::string::npos) << row;
    }
    EXPECT_TRUE(found) << table.out;

    const ToolRun json = m_root.run({"--json", "components"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json answer = Json::parse(json.out);  // throws on text that is not UTF-8
    bool listed = false;
    for (const Json& component : answer["components"]) {
        if (component["name"] != name.shown) continue;
        listed = true;
        EXPECT_EQ(component["file"], "/c/zq-rt/system/" + name.shownFile);
    }
    EXPECT_TRUE(listed) << json.out;
}

TEST_P(ToolNames, CanBeAskedForAsTheFileHoldsThem) {
    const NameCase& name = GetParam();
    const ToolRun component = m_root.run({"--json", "component", name.component});
    ASSERT_EQ(component.status, 0) << component.err;
    const Json answer = Json::parse(component.out);
    EXPECT_EQ(answer["name"], name.shown);
    EXPECT_EQ(answer["resources"]["DisplayName"], name.shownDisplay);

    const ToolRun resource = m_root.run({"resource", name.file, "DisplayName"});
    ASSERT_EQ(resource.status, 0) << resource.err;
    EXPECT_EQ(resource.out, name.shownDisplay + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ToolNames,
    ::testing::Values(NameCase{"Utf8",
                               "\xC3\x9C"
                               "berwachung",
                               "\xC3\xBC"
                               "berwachung.vke",
                               "W\xC3\xA4"
                               "chter",
                               "\xC3\x9C"
                               "berwachung",
                               "\xC3\xBC"
                               "berwachung.vke",
                               "W\xC3\xA4"
                               "chter"},
                      NameCase{"Latin1",
                               "\xDC"
                               "berwachung",
                               "\xFC"
                               "berwachung.vke",
                               "W\xE4"
                               "chter",
                               "\\xDCberwachung", "\\xFCberwachung.vke", "W\\xE4chter"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vks_test
