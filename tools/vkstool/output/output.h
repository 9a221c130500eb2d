// Where a command's answer goes: an aligned table or a list of fields for
// people, or one JSON document for scripts (--json).  Everything here is
// written to the real standard output; diagnostics go to standard error.
// Text from files is shown printable (see printable_text.h), the same in a
// table as in JSON.
//
// The JSON document is always one, and always written: it opens with
// "schema" (the version of the shapes documented in docs/vkstool-json.md)
// and "command", holds the answer's members and "warnings", and "error"
// when the command failed, even after it had answered in part.
#ifndef VKSTOOL_OUTPUT_H
#define VKSTOOL_OUTPUT_H

#include <cstdio>
#include <string>

#include "answer.h"

namespace vkstool {

// The version of the JSON shapes; it changes only when a member changes its
// meaning or goes away.
constexpr int k_JsonSchemaVersion = 1;

class Output {
public:
    Output(FILE* stream, bool json, bool headers = true)
        : m_stream(stream), m_json(json), m_headers(headers) {}

    bool json() const { return m_json; }

    // Writes the text of the answer and its notes now, or keeps its JSON
    // members for finish().  Without headers (--no-headers) a table's header
    // line is left out, for scripts.
    void render(const Answer& answer);

    // With --json, writes the one document of the command: its members,
    // the module's warnings and, when not null, the error that ended it.
    void finish(const std::string& command, const Json& error);

    // Whether everything written reached the stream's file; errno tells why
    // not.
    bool flush();

private:
    void table(const TextBlock& block);
    void fields(const std::vector<Field>& fields);
    void line(const std::string& text);

    FILE* m_stream;
    bool m_json;
    bool m_headers;
    Json m_members = Json::object();
};

// The whole document for an answer and an error (null for none), as
// finish() writes it; for the answers given before any command runs.
Json jsonDocument(const std::string& command, const Json& members, const Json& error);

// Writes a document to a stream, indented, with a line end.
void writeDocument(FILE* stream, const Json& document);

}  // namespace vkstool

#endif  // VKSTOOL_OUTPUT_H
