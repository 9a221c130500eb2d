#include "output.h"

#include <algorithm>

#include <fmt/format.h>

namespace vkstool {

namespace {

// Display width of UTF-8 text: one column per code point, which is right for
// the names and paths a system directory holds.
size_t displayWidth(const std::string& text) {
    size_t width = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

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

void Output::table(const Row& headers, const std::vector<Row>& rows, const std::string& empty) {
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
    printRow(m_stream, headers, widths);
    for (const Row& row : rows) printRow(m_stream, row, widths);
}

void Output::fields(const std::vector<Field>& fields) {
    size_t width = 0;
    for (const Field& field : fields) width = std::max(width, displayWidth(field.first));
    for (const Field& field : fields) {
        fmt::print(m_stream, "{}:{}{}\n", field.first,
                   std::string(width - displayWidth(field.first) + 1, ' '), field.second);
    }
}

void Output::line(const std::string& text) { fmt::print(m_stream, "{}\n", text); }

void Output::document(const Json& value) {
    // Text from files may hold bytes that are not UTF-8; they are replaced
    // rather than ending the command.
    fmt::print(m_stream, "{}\n", value.dump(2, ' ', false, Json::error_handler_t::replace));
}

void Output::raw(const std::string& bytes) { fwrite(bytes.data(), 1, bytes.size(), m_stream); }

void Output::flush() { fflush(m_stream); }

}  // namespace vkstool
