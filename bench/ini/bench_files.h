// The generated files every peer reads, and the keys looked up in them.
#ifndef VKS_BENCH_INI_BENCH_FILES_H
#define VKS_BENCH_INI_BENCH_FILES_H

#include <stddef.h>

#include <string>
#include <vector>

namespace ini_bench {

struct LookupKey {
    std::string section;
    std::string key;
    std::string colonJoined;  // "section:key", as iniparser names entries
};

struct BenchFile {
    std::string name;      // "50x20", "2000x500", "100x100x2000"
    std::string path;      // ";" comments
    std::string hashPath;  // the same with "#" comments, for GKeyFile
    size_t bytes = 0;
    size_t entries = 0;
    size_t longestLine = 0;
    std::vector<LookupKey> keys;  // every key once, in shuffled order
    // The value of each key, in the order of keys, when the file keeps them:
    // what a floor copies.
    std::vector<std::string> values;
};

// The directory the files live in: $INI_BENCH_DIR, or a new one under the
// system's temporary directory; removed at exit.
const std::string& benchDirectory();

// Generated on first use: sections and entries in a shuffled order, one
// comment line per section.
const std::vector<BenchFile>& benchFiles();

// Files of about 1 KB to 100 MB (named by that size in bytes), 20 entries a
// section, without lookup keys: the runs over file sizes.
const std::vector<BenchFile>& scalingFiles();

// Files of 10 to 10,000 entries of short values (named by the number of
// entries), 20 entries a section, with lookup keys and their values: the
// lookups over document sizes and the memcpy floor of each.
const std::vector<BenchFile>& lookupScalingFiles();

// The file of 2,000-byte values, which keeps its values for the memcpy floor.
const BenchFile& longValueFile();

}  // namespace ini_bench

#endif  // VKS_BENCH_INI_BENCH_FILES_H
