// The jar as its reader must find it: nothing but "[name]" lines and
// "key = value" lines, each ending with a line feed, sections in byte order
// of their names and keys in byte order within each.  A file that is cut,
// half written or out of order does not parse.
#ifndef VKS_TESTS_SETTINGS_CONCURRENT_JAR_TEXT_H
#define VKS_TESTS_SETTINGS_CONCURRENT_JAR_TEXT_H

#include <map>
#include <string>

namespace vks_test {

using JarSections = std::map<std::string, std::map<std::string, std::string>>;

inline bool parseJar(const std::string& text, JarSections& sections) {
    sections.clear();
    std::map<std::string, std::string>* current = nullptr;
    std::string lastSection, lastKey;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            if (current != nullptr && !(lastSection < name)) return false;
            current = &sections[name];
            lastSection = name;
            lastKey.clear();
            continue;
        }
        const size_t equals = line.find(" = ");
        if (current == nullptr || equals == std::string::npos || equals == 0) return false;
        const std::string key = line.substr(0, equals);
        if (!current->empty() && !(lastKey < key)) return false;
        (*current)[key] = line.substr(equals + 3);
        lastKey = key;
    }
    return true;
}

}  // namespace vks_test

#endif  // VKS_TESTS_SETTINGS_CONCURRENT_JAR_TEXT_H
