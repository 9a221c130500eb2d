/*
 * Reads INI-style registration files into memory and lists the product files of a directory with
 * their time stamps. Reading goes line by line: sections and entries are collected in file order,
 * continuation lines are joined to their key, and escapes are undone at the end. Lookups then scan
 * in order and return pointers into the object, which stay valid only while it lives. The stamps
 * built for product files have the same text form as those the merge records, so callers can
 * compare the two as strings.
 */
#include "registrar_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

#include <fmt/format.h>

namespace vkstool {

namespace {

// Also drops the "\r" that std::getline leaves on lines ending in CR LF. Text made only of blanks
// gives the empty string.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the registrar's escaping of strings: \t, \n, \r, \xHH, and a
// backslash before anything else stands for that character.
std::string unescape(const std::string& text) {
    // A backslash that is the last character has nothing to escape and is kept as it is.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        if (next == 't') {
            out.push_back('\t');
        } else if (next == 'n') {
            out.push_back('\n');
        } else if (next == 'r') {
            out.push_back('\r');
        } else if (next == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. If two hex digits do not follow, the
            // branch below applies and only the "x" remains.
            out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(next);
        }
    }
    return out;
}

// "key Line0001" -> "key"; other keys give the empty text.
std::string continuationBase(const std::string& key) {
    // The suffix takes 9 characters, a blank, "Line" and four digits, so 10 is the shortest key
    // that leaves a base. "Name Line0002" has 13 characters and gives "Name".
    if (key.size() < 10) return "";
    const std::string tail = key.substr(key.size() - 9);
    if (tail.compare(0, 5, " Line") != 0) return "";
    for (size_t i = 5; i < 9; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(tail[i]))) return "";
    }
    return key.substr(0, key.size() - 9);
}

// The time stamp the merge records: 100-nanosecond intervals since 1601,
// low and high halves as signed 32-bit numbers.
std::string stampOf(int64_t seconds) {
    // 11644473600 is the number of seconds from 1601 to 1970. For `seconds` 0 the intervals are
    // 0x019DB1DED53E8000: the low half 0xD53E8000 is negative as a signed number, and the result
    // is "-717324288 27111902".
    const uint64_t intervals = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(intervals & 0xFFFFFFFFu));
    const int32_t high = static_cast<int32_t>(static_cast<uint32_t>(intervals >> 32));
    return fmt::format("{} {}", low, high);
}

}  // namespace

// The sizes are compared first because std::equal takes no end for `b` and would otherwise read
// past it. The casts are needed since toupper is undefined for negative char values.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

RegistrationFile RegistrationFile::read(const std::string& hostPath) {
    RegistrationFile file;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return file;
    file.m_exists = true;
    std::string line;
    Entries* current = nullptr;
    std::string runKey;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            const size_t close = text.find(']');
            if (close == std::string::npos) continue;
            // Adding a section may move the vector's elements, so `current` is taken afresh from
            // the new last one. Clearing runKey keeps a continuation from reaching across
            // sections.
            file.m_sections.emplace_back(trim(text.substr(1, close - 1)), Entries());
            current = &file.m_sections.back().second;
            runKey.clear();
            continue;
        }
        // The line is split at its first "=", so a value may itself contain that sign. Entries
        // ahead of the first section are dropped.
        const size_t equals = text.find('=');
        if (current == nullptr || equals == std::string::npos) continue;
        const std::string key = trim(text.substr(0, equals));
        std::string value = trim(text.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const std::string base = continuationBase(key);
        // "Name Line0001" starts an entry "Name" and sets runKey; a directly following "Name
        // Line0002" is appended to it. Another key ends the run. The digits are not compared, so
        // pieces join in file order.
        if (!base.empty() && base == runKey && !current->empty()) {
            current->back().second += value;
            continue;
        }
        runKey = base;
        current->emplace_back(base.empty() ? key : base, value);
    }
    // Done only after joining, because an escape may be split between two continuation lines and
    // could not be recognised in either piece.
    for (auto& section : file.m_sections) {
        for (auto& entry : section.second) entry.second = unescape(entry.second);
    }
    return file;
}

const RegistrationFile::Entries* RegistrationFile::section(const std::string& name) const {
    for (const auto& section : m_sections) {
        if (equalNoCase(section.first, name)) return &section.second;
    }
    return nullptr;
}

// Null stands for a missing section as well as a missing key; a key with an empty value gives a
// pointer to an empty string.
const std::string* RegistrationFile::value(const std::string& sectionName, const std::string& key) const {
    const Entries* entries = section(sectionName);
    if (entries == nullptr) return nullptr;
    for (const auto& entry : *entries) {
        if (equalNoCase(entry.first, key)) return &entry.second;
    }
    return nullptr;
}

std::vector<ProductFile> listProducts(const std::string& hostDirectory, const std::string& targetDirectory) {
    std::vector<ProductFile> products;
    DIR* directory = opendir(hostDirectory.c_str());
    if (directory == nullptr) return products;
    while (const struct dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        // The module's pattern "*.vkr" is case-sensitive; vks.vkr itself is
        // never a product.
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".vkr") != 0) continue;
        if (equalNoCase(name, "vks.vkr")) continue;
        struct stat info;
        // stat follows symbolic links, so a link to a regular file counts as a product, while a
        // directory named "x.vkr" does not.
        if (stat((hostDirectory + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        products.push_back({targetDirectory + "/" + name, stampOf(static_cast<int64_t>(info.st_mtime))});
    }
    closedir(directory);
    // readdir promises no order; sorting makes the list the same from run to run.
    std::sort(products.begin(), products.end(),
              [](const ProductFile& a, const ProductFile& b) { return a.path < b.path; });
    return products;
}

}  // namespace vkstool
