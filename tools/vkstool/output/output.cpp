#include "output.h"

#include <algorithm>

#include <fmt/format.h>

#include "printable_text.h"
#include "vkstool/module/module_trace.h"

namespace vkstool {

namespace {

Row printableRow(const Row& row) {
    Row out;
    for (const std::string& cell : row) out.push_back(printable(cell));
    return out;
}

// Every string and key of a document with the bytes that are not UTF-8
// escaped, as the table shows them.
Json validDocument(const Json& value) {
    if (value.is_string()) return validUtf8(value.get_ref<const std::string&>());
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& item : value) out.push_back(validDocument(item));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& item : value.items())
            out[validUtf8(item.key())] = validDocument(item.value());
        return out;
    }
    return value;
}

// A row of printable cells.
void printRow(FILE* stream, const Row& row, const std::vector<size_t>& widths) {
    std::string text;
    for (size_t column = 0; column < row.size(); ++column) {
        text += row[column];
        if (column + 1 < row.size()) {
            text.append(widths[column] - displayWidth(row[column]) + 2, ' ');
        }
    }
    // An empty last cell leaves no padding behind.
    text.erase(text.find_last_not_of(' ') + 1);
    fmt::print(stream, "{}\n", text);
}

}  // namespace

void Output::table(const TextBlock& block) {
    std::vector<Row> rows;
    for (const Row& row : block.rows) rows.push_back(printableRow(row));
    if (rows.empty()) {
        line(block.text);
        return;
    }
    const Row& headers = block.headers;
    std::vector<size_t> widths(headers.size(), 0);
    for (size_t column = 0; column < headers.size(); ++column) {
        widths[column] = displayWidth(headers[column]);
        for (const Row& row : rows) {
            if (column < row.size())
                widths[column] = std::max(widths[column], displayWidth(row[column]));
        }
    }
    if (m_headers) printRow(m_stream, headers, widths);
    for (const Row& row : rows) printRow(m_stream, row, widths);
}

void Output::fields(const std::vector<Field>& givenFields) {
    std::vector<Field> fields;
    for (const Field& field : givenFields)
        fields.emplace_back(printable(field.first), printable(field.second));
    size_t width = 0;
    for (const Field& field : fields) width = std::max(width, displayWidth(field.first));
    for (const Field& field : fields) {
        fmt::print(m_stream, "{}:{}{}\n", field.first,
                   std::string(width - displayWidth(field.first) + 1, ' '), field.second);
    }
}

void Output::line(const std::string& text) { fmt::print(m_stream, "{}\n", printable(text)); }

void Output::render(const Answer& answer) {
    if (m_json) {
        for (const auto& member : answer.json.items()) m_members[member.key()] = member.value();
    } else {
        for (const TextBlock& block : answer.text()) {
            switch (block.kind) {
                case TextBlock::Kind::Line:
                    line(block.text);
                    break;
                case TextBlock::Kind::Table:
                    table(block);
                    break;
                case TextBlock::Kind::Fields:
                    fields(block.fields);
                    break;
                case TextBlock::Kind::Raw:
                    fwrite(block.text.data(), 1, block.text.size(), m_stream);
                    break;
            }
        }
    }
    if (answer.notes().empty()) return;
    // The answer reaches the terminal before what is said about it, and
    // the module's own lines before the tool's.
    flush();
    printDiagnostics();
    for (const std::string& note : answer.notes())
        fmt::print(stderr, "vkstool: {}\n", printable(note));
    std::fflush(stderr);
}

Json jsonDocument(const std::string& command, const Json& members, const Json& error) {
    // A command line refused before a command was named has none.
    Json document{{"schema", k_JsonSchemaVersion},
                  {"command", command.empty() ? Json(nullptr) : Json(command)}};
    for (const auto& member : members.items()) document[member.key()] = member.value();
    // The module's errors and warnings during the command go with the answer.
    document["warnings"] = diagnosticsJson();
    if (!error.is_null()) document["error"] = error;
    return document;
}

void writeDocument(FILE* stream, const Json& document) {
    fmt::print(stream, "{}\n",
               validDocument(document).dump(2, ' ', false, Json::error_handler_t::strict));
}

void Output::finish(const std::string& command, const Json& error) {
    if (m_json) writeDocument(m_stream, jsonDocument(command, m_members, error));
}

bool Output::flush() { return fflush(m_stream) == 0 && ferror(m_stream) == 0; }

}  // namespace vkstool
