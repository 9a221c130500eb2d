// Generating the benchmark files.

#include "bench_files.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace ini_bench {

namespace {

// The initializers below and in the file lists go by position, so a new field belongs at the end
// or every list must change with it.
struct Shape {
    std::string name;
    unsigned sections;
    unsigned entries;
    unsigned valueLength;     // 0: a short sentence
    bool withKeys = true;     // keep the lookup keys and a "#" copy
    bool withValues = false;  // keep the values of the keys
    std::string stem = "";    // of the file names, when not the name
};

// The last shape is the one that keeps its values, and longValueFile depends on there being such a
// shape here.
const Shape k_Shapes[] = {
    {"50x20", 50, 20, 0},
    {"2000x500", 2000, 500, 0},
    {"100x100x2000", 100, 100, 2000, true, true},
};

// Empty until benchDirectory is first called, then fixed for the process.
std::string s_directory;

// Exit handler. A directory named by INI_BENCH_DIR is kept, and the error code overload reports a
// failed removal without throwing during exit.
void removeDirectory() {
    std::error_code ignored;
    if (getenv("INI_BENCH_DIR") == nullptr) std::filesystem::remove_all(s_directory, ignored);
}

// Depends on nothing but its arguments, so generate can call it twice for an entry and get the
// same text for the line and for the kept value.
std::string valueOf(const Shape& shape, unsigned section, unsigned entry) {
    char text[96];
    snprintf(text, sizeof text, "value %u of section %u, with a few words", entry, section);
    if (shape.valueLength == 0) return text;
    std::string value = text;
    static const char k_Letters[] =
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
    while (value.size() < shape.valueLength) {
        // Adds one character a pass until the value has exactly valueLength bytes. The index moves
        // with the current size, and the - 1 leaves out the array's terminator.
        value += k_Letters[(value.size() * 7 + section + entry) % (sizeof k_Letters - 1)];
    }
    return value;
}

BenchFile generate(const Shape& shape) {
    BenchFile file;
    file.name = shape.name;
    const std::string stem = benchDirectory() + "/" +
                             (shape.stem.empty() ? shape.name : shape.stem);
    file.path = stem + ".ini";
    if (shape.withKeys) file.hashPath = stem + "-hash.ini";
    // A fixed seed, and one generator for all the shuffles below: another call to it in between
    // changes every order that follows.
    std::mt19937 random(12345);
    std::vector<unsigned> sections(shape.sections);
    for (unsigned s = 0; s < shape.sections; ++s) sections[s] = s + 1;
    std::shuffle(sections.begin(), sections.end(), random);

    std::string semicolon;
    std::string hash;
    for (unsigned s : sections) {
        char header[64];
        // Four digits are a minimum: section 7 is Section0007, section 96153 keeps its five
        // digits.
        snprintf(header, sizeof header, "[Section%04u]\n", s);
        semicolon += "; section " + std::to_string(s) + "\n";
        semicolon += header;
        if (shape.withKeys) hash += "# section " + std::to_string(s) + "\n" + header;
        std::vector<unsigned> entries(shape.entries);
        for (unsigned e = 0; e < shape.entries; ++e) entries[e] = e + 1;
        std::shuffle(entries.begin(), entries.end(), random);
        for (unsigned e : entries) {
            char key[32];
            snprintf(key, sizeof key, "Key%04u", e);
            const std::string line = std::string(key) + " = " + valueOf(shape, s, e) + "\n";
            semicolon += line;
            // Counts the newline; headers and comments are not considered.
            file.longestLine = std::max(file.longestLine, line.size());
            file.entries += 1;
            // Without lookup keys neither the "#" text nor the key list is built, which saves much
            // memory for the largest files.
            if (!shape.withKeys) continue;
            hash += line;
            char section[32];
            snprintf(section, sizeof section, "Section%04u", s);
            file.keys.push_back({section, key, std::string(section) + ":" + key});
            if (shape.withValues) file.values.push_back(valueOf(shape, s, e));
        }
    }
    // Keys and values shuffled alike.
    std::vector<size_t> order(file.keys.size());
    // One shuffled list of indexes is applied to both vectors, so values[i] stays the value of
    // keys[i]. Without keys the list is empty and nothing moves.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<LookupKey> keys;
    std::vector<std::string> values;
    for (size_t i : order) {
        keys.push_back(std::move(file.keys[i]));
        if (shape.withValues) values.push_back(std::move(file.values[i]));
    }
    file.keys = std::move(keys);
    file.values = std::move(values);
    // The size of the ";" text only.
    file.bytes = semicolon.size();
    // The temporary stream is closed at the end of the statement, so the file is written out
    // before a peer opens it.
    std::ofstream(file.path, std::ios::binary) << semicolon;
    if (shape.withKeys) std::ofstream(file.hashPath, std::ios::binary) << hash;
    return file;
}

}  // namespace

const std::string& benchDirectory() {
    if (!s_directory.empty()) return s_directory;
    if (const char* chosen = getenv("INI_BENCH_DIR")) {
        s_directory = chosen;
        std::filesystem::create_directories(s_directory);
        return s_directory;
    }
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "ini-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    s_directory = pattern;
    // Registered only for a directory made here.
    atexit(removeDirectory);
    return s_directory;
}

const std::vector<BenchFile>& scalingFiles() {
    // Made once, on the first call, and not changed afterwards, so pointers to the elements stay
    // valid for the benchmarks that hold them.
    static const std::vector<BenchFile> files = [] {
        std::vector<BenchFile> made;
        // About 52 bytes a line, 20 entries and a header and comment a section.
        for (unsigned long bytes = 1000; bytes <= 100000000; bytes *= 10) {
            // 1000 bytes give 19 entries in one section; 10000 give 192, rounded down to 9
            // sections of 20.
            const unsigned entries = static_cast<unsigned>(bytes / 52);
            const unsigned sections = entries < 20 ? 1 : entries / 20;
            made.push_back(
                generate({std::to_string(bytes), sections, entries < 20 ? entries : 20, 0, false}));
        }
        return made;
    }();
    return files;
}

const std::vector<BenchFile>& lookupScalingFiles() {
    static const std::vector<BenchFile> files = [] {
        std::vector<BenchFile> made;
        for (unsigned entries = 10; entries <= 10000; entries *= 10) {
            const unsigned sections = entries < 20 ? 1 : entries / 20;
            const std::string name = std::to_string(entries);
            // The stem keeps these files apart from those of scalingFiles, which also has a "1000"
            // and a "10000": here the path ends in entries1000.ini.
            made.push_back(generate(
                {name, sections, entries < 20 ? entries : 20, 0, true, true, "entries" + name}));
        }
        return made;
    }();
    return files;
}

// Returns the first file with kept values, generating the files if needed, and throws if no shape
// keeps any.
const BenchFile& longValueFile() {
    for (const BenchFile& file : benchFiles()) {
        if (!file.values.empty()) return file;
    }
    throw std::logic_error("no file keeps its values");
}

const std::vector<BenchFile>& benchFiles() {
    static const std::vector<BenchFile> files = [] {
        std::vector<BenchFile> made;
        for (const Shape& shape : k_Shapes) made.push_back(generate(shape));
        return made;
    }();
    return files;
}

}  // namespace ini_bench
