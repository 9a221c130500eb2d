// Helpers of the INI library's tests: fixtures, documents as text, line
// sources in memory, output into a string and a heap that runs out on demand.
#ifndef VKS_TESTS_INI_INI_TEST_UTIL_H
#define VKS_TESTS_INI_INI_TEST_UTIL_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ini/ini.h"
#include "ini/store/ini_alloc.h"
#include "ini/document/ini_document.h"

namespace ini_test {

using Doc = std::unique_ptr<IniHandle, void (*)(IniHandle*)>;

inline Doc newDoc(int32_t sorted = 0) {
    IniHandle* handle = IniNew(sorted);
    if (handle == nullptr) throw std::runtime_error("IniNew failed");
    return Doc(handle, IniDispose);
}

inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VKS_INI_FIXTURES) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every section with its header line, every entry with its line and a "q"
// when quoted, in list order.  Values are taken by the length the entry
// keeps, so a length that went wrong shows as a wrong value.
inline std::string dump(const IniHandle* handle, bool withLines = true) {
    std::string out;
    for (uint32_t s = 0; s < iniSectionCount(handle); ++s) {
        const IniSection* section = iniSectionAt(handle, s);
        out += "[" + std::string(section->name) + "]";
        if (withLines) out += "@" + std::to_string(section->line);
        out += "\n";
        for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
            const IniEntry* entry = iniEntryAt(section, e);
            out += std::string(entry->key) + "=" +
                   std::string(entry->value, iniEntryValueLength(*entry));
            if (entry->quoted) out += " q";
            if (withLines) out += "@" + std::to_string(entry->line);
            out += "\n";
        }
    }
    return out;
}

// A block source over bytes in memory, handing out at most step bytes per
// call, and failing from the failAt-th call on when that is not 0.
struct MemorySource {
    std::string bytes;
    size_t position = 0;
    size_t step = SIZE_MAX;
    int calls = 0;
    int failAt = 0;
};

inline int32_t memoryRead(void* source, uint32_t count, uint32_t* bytesRead, char* buffer) {
    MemorySource* memory = static_cast<MemorySource*>(source);
    ++memory->calls;
    *bytesRead = 0;
    if (memory->failAt != 0 && memory->calls >= memory->failAt) return IniErrRead;
    size_t n = memory->bytes.size() - memory->position;
    if (n > count) n = count;
    if (n > memory->step) n = memory->step;
    memcpy(buffer, memory->bytes.data() + memory->position, n);
    memory->position += n;
    *bytesRead = static_cast<uint32_t>(n);
    return 0;
}

// IniRead over a LineFile over bytes in memory.
inline int32_t readBytes(IniHandle* handle, const std::string& bytes, size_t step = SIZE_MAX) {
    MemorySource source;
    source.bytes = bytes;
    source.step = step;
    LineFile* lines = LineFileNew(memoryRead, &source);
    if (lines == nullptr) throw std::runtime_error("LineFileNew failed");
    const int32_t result = IniRead(handle, IniLineFileInputFunction, lines);
    LineFileDispose(lines);
    return result;
}

// An output function collecting lines, each ended with CR LF.
inline int32_t appendLine(void* sink, const char* text) {
    std::string* out = static_cast<std::string*>(sink);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') *out += '\r';
        *out += *p;
    }
    *out += "\r\n";
    return 0;
}

inline std::string written(const IniHandle* handle, int32_t* result = nullptr) {
    std::string out;
    const int32_t answer = IniWrite(handle, appendLine, &out);
    if (result) *result = answer;
    return out;
}

// Makes the library's heap run out from the n-th allocation on (counted from
// 1 after construction) for the life of the object.  n = 0 never fails and
// only counts.
class HeapLimit {
public:
    explicit HeapLimit(long failFrom) {
        s_count = 0;
        s_failFrom = failFrom;
        const IniAllocator counting = {countedMalloc, countedRealloc, free};
        iniSetAllocator(&counting);
    }
    ~HeapLimit() { iniSetAllocator(nullptr); }
    HeapLimit(const HeapLimit&) = delete;
    HeapLimit& operator=(const HeapLimit&) = delete;
    static long count() { return s_count; }
    static bool failed() { return s_failFrom != 0 && s_count >= s_failFrom; }

private:
    static bool refuse() { return ++s_count, s_failFrom != 0 && s_count >= s_failFrom; }
    static void* countedMalloc(size_t size) { return refuse() ? nullptr : malloc(size); }
    static void* countedRealloc(void* block, size_t size) {
        return refuse() ? nullptr : realloc(block, size);
    }
    static inline long s_count = 0;
    static inline long s_failFrom = 0;
};

}  // namespace ini_test

#endif  // VKS_TESTS_INI_INI_TEST_UTIL_H
