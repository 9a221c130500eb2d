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
        for (const auto& item : value.items()) out[validUtf8(item.key())] = validDocument(item.value());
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

void Output::table(const Row& headers, const std::vector<Row>& givenRows, const std::string& empty) {
    std::vector<Row> rows;
    for (const Row& row : givenRows) rows.push_back(printableRow(row));
    if (rows.empty()) {
        line(empty);
        return;
    }
    std::vector<size_t> widths(headers.size(), 0);
    for (size_t column = 0; column < headers.size(); ++column) {
        widths[column] = displayWidth(headers[column]);
        for (const Row& row : rows) {
            if (column < row.size()) widths[column] = std::max(widths[column], displayWidth(row[column]));
        }
    }
    if (m_headers) printRow(m_stream, headers, widths);
    for (const Row& row : rows) printRow(m_stream, row, widths);
}

void Output::fields(const std::vector<Field>& givenFields) {
    std::vector<Field> fields;
    for (const Field& field : givenFields) fields.emplace_back(printable(field.first), printable(field.second));
    size_t width = 0;
    for (const Field& field : fields) width = std::max(width, displayWidth(field.first));
    for (const Field& field : fields) {
        fmt::print(m_stream, "{}:{}{}\n", field.first,
                   std::string(width - displayWidth(field.first) + 1, ' '), field.second);
    }
}

void Output::line(const std::string& text) { fmt::print(m_stream, "{}\n", printable(text)); }

void Output::document(const Json& value) {
    // The module's errors and warnings during the command go with the answer.
    Json answer = value;
    if (answer.is_object()) answer["warnings"] = diagnosticsJson();
    fmt::print(m_stream, "{}\n", validDocument(answer).dump(2, ' ', false, Json::error_handler_t::strict));
}

void Output::raw(const std::string& bytes) { fwrite(bytes.data(), 1, bytes.size(), m_stream); }

bool Output::flush() { return fflush(m_stream) == 0 && ferror(m_stream) == 0; }

}  // namespace vkstool
