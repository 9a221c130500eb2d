// Text from files on the terminal and in JSON.  A product file's names are
// bytes, as a rule UTF-8; a byte that does not belong to a well-formed UTF-8
// sequence (a Latin-1 file, say) is shown as "\xNN", on the terminal and in
// JSON alike, so that a JSON document is always valid and says the same as
// the table.  A control character is shown the same way, so that no byte of
// a file reaches the terminal raw.
#ifndef VKSTOOL_PRINTABLE_TEXT_H
#define VKSTOOL_PRINTABLE_TEXT_H

#include <cstddef>
#include <string>

namespace vkstool {

// For the terminal: each byte that is not well-formed UTF-8 and each
// control character but the line end and the tab escaped.
std::string printable(const std::string& text);

// For JSON, which escapes control characters itself: only the bytes that are
// not well-formed UTF-8 escaped.
std::string validUtf8(const std::string& text);

// The columns a printable text takes on a terminal: one per code point,
// none for a combining mark, two for a wide East Asian character.
size_t displayWidth(const std::string& printableText);

}  // namespace vkstool

#endif  // VKSTOOL_PRINTABLE_TEXT_H
