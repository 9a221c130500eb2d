// The one value a command answers: its JSON members, for scripts, and what a
// person reads in its place (lines, a table, aligned fields, raw bytes), with
// the lines that belong on standard error beside it.  A command builds it and
// hands it to the output once; the output decides which of the two is
// written, so no command writes to a stream itself.
#ifndef VKSTOOL_ANSWER_H
#define VKSTOOL_ANSWER_H

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vkstool {

using Json = nlohmann::ordered_json;
using Row = std::vector<std::string>;
using Field = std::pair<std::string, std::string>;

// One piece of the text a person reads, in the order the command added it.
struct TextBlock {
    enum class Kind { Line, Table, Fields, Raw };
    Kind kind;
    std::string text;           // a line, raw bytes, or a table's text when empty
    Row headers;                // a table's
    std::vector<Row> rows;      // a table's
    std::vector<Field> fields;  // aligned "name: value" lines
};

class Answer {
public:
    // The members of the JSON document, beside "schema", "command" and
    // "warnings", which the output adds.
    Json json = Json::object();

    Answer& line(const std::string& text);
    // Columns padded to their widest cell; a table without rows prints
    // `empty` instead.
    Answer& table(const Row& headers, const std::vector<Row>& rows, const std::string& empty);
    Answer& fields(const std::vector<Field>& fields);
    // Bytes as they are: a picture or a text that brings its own line ends.
    Answer& raw(const std::string& bytes);
    // A line for standard error after the answer ("vkstool: " is added),
    // in either form: something a person should know that is no part of
    // the answer.
    Answer& note(const std::string& text);

    const std::vector<TextBlock>& text() const { return m_text; }
    const std::vector<std::string>& notes() const { return m_notes; }

private:
    std::vector<TextBlock> m_text;
    std::vector<std::string> m_notes;
};

}  // namespace vkstool

#endif  // VKSTOOL_ANSWER_H
