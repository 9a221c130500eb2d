// Where a command's answer goes: an aligned table or a list of fields for
// people, or one JSON document for scripts (--json).  Everything here is
// written to the real standard output; diagnostics go to standard error.
// Text from files is shown printable (see printable_text.h), the same in a
// table as in JSON.
#ifndef VKSTOOL_OUTPUT_H
#define VKSTOOL_OUTPUT_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vkstool {

using Json = nlohmann::ordered_json;
using Row = std::vector<std::string>;
using Field = std::pair<std::string, std::string>;

class Output {
public:
    Output(FILE* stream, bool json, bool headers = true) : m_stream(stream), m_json(json), m_headers(headers) {}

    bool json() const { return m_json; }

    // Columns padded to their widest cell, two spaces apart; the last column
    // is not padded.  A table without rows prints `empty` instead.  Without
    // headers (--no-headers) the header line is left out, for scripts.
    void table(const Row& headers, const std::vector<Row>& rows, const std::string& empty);

    // "name: value" lines with the values aligned.
    void fields(const std::vector<Field>& fields);

    void line(const std::string& text);
    // Bytes as they are: a picture or a text that brings its own line ends.
    void raw(const std::string& bytes);

    // The JSON document, indented, followed by a line end.
    void document(const Json& value);

    // Whether everything written reached the stream's file; errno tells why
    // not.
    bool flush();

private:
    FILE* m_stream;
    bool m_json;
    bool m_headers;
};

}  // namespace vkstool

#endif  // VKSTOOL_OUTPUT_H
