/*
 * Reads a settings file once, in the constructor, into a map of sections and answers each lookup
 * from that copy, so a later change on disk is seen only by a new object.
 */
#include "plain_settings.h"

#include <cstring>

namespace vkstool {

// m_sections is declared before m_read, so the map already exists when the reader fills it;
// swapping the two members would break this.
PlainSettings::PlainSettings(const std::string& boardPath)
    : m_read(iniMgrReadPlain(boardPath.c_str(), m_sections)) {}

std::optional<std::string> PlainSettings::entry(const std::string& section,
                                                const std::string& key) const {
    const auto found = m_sections.find(section);
    if (found == m_sections.end()) return std::nullopt;
    const auto value = found->second.find(key);
    if (value == found->second.end()) return std::nullopt;
    return value->second.value;
}

bool PlainSettings::get(const char* section, const char* key, char* buffer, uint32_t size) {
    if (size == 0) return false;
    buffer[0] = '\0';
    const std::optional<std::string> value = entry(section, key);
    if (!value) return false;
    // Cut to the buffer as the manager's GetValue cuts it.
    const size_t count = value->size() < size - 1 ? value->size() : size - 1;
    // With size 4 the value "abcdef" gives "abc" and a NUL in buffer[3]; the answer is still true,
    // so a caller is not told of the cut.
    std::memcpy(buffer, value->data(), count);
    buffer[count] = '\0';
    return true;
}

const char* readWord(FileRead read) {
    switch (read) {
        case FileRead::Read:
            return "read";
        case FileRead::ReadInPart:
            return "read in part";
        case FileRead::Missing:
            return "missing";
        case FileRead::NotRegular:
            return "not a regular file";
        case FileRead::Failed:
            return "unreadable";
    }
    return "unreadable";
}

}  // namespace vkstool
