// Reads arbitrary bytes as an INI document, writes it and reads it again.
//
// Checked on every input: the file reader and IniRead over a LineFile build
// the same document with the same line numbers and first error line; a
// document written without a width limit reads back the same wherever the
// format promises it; with every value quoted, it reads back the same at any
// width and line-break character; and, now and then, the same holds through a
// real file in a temporary directory that is removed at exit.
//
// The first three bytes choose the options: flags, line width, break
// character.  The rest is the file.

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "ini/ini.h"
#include "ini/store/ini_compare.h"
#include "ini/document/ini_document.h"
#include "ini/document/ini_lookup.h"
#include "ini/document/ini_join_runs.h"
#include "ini/document/ini_read_file.h"
#include "zqrt/zqrt_fs.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "ini_roundtrip_fuzz: %s\n", what);
        abort();
    }
}

std::string dump(const IniHandle* handle, bool withLines) {
    std::string out;
    for (uint32_t s = 0; s < iniSectionCount(handle); ++s) {
        const IniSection* section = iniSectionAt(handle, s);
        out += "[" + std::string(section->name) + "]";
        if (withLines) out += "@" + std::to_string(section->line);
        out += "\n";
        for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
            const IniEntry* entry = iniEntryAt(section, e);
            check(iniEntryValueLength(*entry) == strlen(entry->value),
                  "a value's kept length is not its length");
            out += std::string(entry->key) + "\x01" + entry->value +
                   (entry->quoted ? "\x01q" : "\x01");
            if (withLines) out += "@" + std::to_string(entry->line);
            out += "\n";
        }
    }
    return out;
}

struct Options {
    int32_t sorted;
    int32_t allowEmpty;
    int32_t caseSensitive;
    bool byteByByte;
    bool throughFile;
    int32_t useTemporaryFile;
    int32_t width;
    char breakCharacter;
};

IniHandle* newDocument(const Options& options) {
    IniHandle* handle = IniNew(options.sorted);
    check(handle != nullptr, "IniNew failed");
    IniSetAllowEmptyValues(handle, options.allowEmpty);
    IniSetCaseSensitive(handle, options.caseSensitive);
    return handle;
}

struct Memory {
    const char* bytes;
    size_t length;
    size_t position;
    size_t step;
};

int32_t readMemory(void* source, uint32_t count, uint32_t* bytesRead, char* buffer) {
    Memory* memory = static_cast<Memory*>(source);
    size_t n = memory->length - memory->position;
    if (n > count) n = count;
    if (n > memory->step) n = memory->step;
    memcpy(buffer, memory->bytes + memory->position, n);
    memory->position += n;
    *bytesRead = static_cast<uint32_t>(n);
    return 0;
}

int32_t appendLine(void* sink, const char* text) {
    std::string* out = static_cast<std::string*>(sink);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') *out += '\r';
        *out += *p;
    }
    *out += "\r\n";
    return 0;
}

bool hasOuterSpace(const char* text) {
    const size_t length = strlen(text);
    return length > 0 && (iniIsSpace(static_cast<unsigned char>(text[0])) ||
                          iniIsSpace(static_cast<unsigned char>(text[length - 1])));
}

// Whether writing and reading gives the document back.  Documents read from
// a file satisfy this except where joining numbered runs made texts that a
// line cannot carry (a key with trailing white space, an unquoted value that
// begins or ends with white space or looks quoted) or left numbered keys that
// a second read would join anew.  Splitting values also needs keys that
// cannot be taken for numbered pieces themselves.
bool promisesRoundTrip(const IniHandle* handle, bool splitting) {
    for (uint32_t s = 0; s < iniSectionCount(handle); ++s) {
        const IniSection* section = iniSectionAt(handle, s);
        for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
            const IniEntry* entry = iniEntryAt(section, e);
            size_t base = 0;
            if (iniKeyNumber(entry->key, &base) >= 0 || hasOuterSpace(entry->key)) return false;
            const size_t keyLength = strlen(entry->key);
            // A key holding " Line" anywhere would hide the number of its pieces.
            if (splitting && (keyLength > 255 || strstr(entry->key, " Line") != nullptr))
                return false;
            if (!entry->quoted) {
                const size_t length = strlen(entry->value);
                if (hasOuterSpace(entry->value)) return false;
                if (length >= 2 && entry->value[0] == '"' && entry->value[length - 1] == '"')
                    return false;
            }
        }
    }
    return true;
}

bool sameName(const IniHandle* handle, const char* a, const char* b) {
    return (handle->caseSensitive ? strcmp(a, b) : IniCompareNoCase(a, b)) == 0;
}

// A lookup against the search of the list operations: the same position in
// an unsorted list, an element of the name (or none) both ways in a sorted one.
void checkLookup(const IniHandle* handle, const char* name) {
    const ListMemBlockCompareFunction compare = handle->caseSensitive ? IniCompareSectionToName
                                                                      : IniCompareISectionToName;
    const int32_t expected = handle->sorted
                                 ? ListMemBlockBinaryFind(&handle->sections, name, compare)
                                 : ListMemBlockFind(&handle->sections, -1, name, compare);
    const int32_t got = iniFindSectionIndex(handle, name) + 1;
    if (!handle->sorted) {
        check(got == expected, "a section lookup differs from the list search");
    } else {
        check((got != 0) == (expected != 0), "a section lookup differs from the binary search");
        if (got != 0)
            check(sameName(handle, name, iniSectionAt(handle, got - 1)->name), "a wrong section");
    }
}

void checkEntryLookup(const IniHandle* handle, const IniSection* section, const char* key) {
    const ListMemBlockCompareFunction compare = handle->caseSensitive ? IniCompareEntryToName
                                                                      : IniCompareIEntryToName;
    const int32_t expected = section->sorted
                                 ? ListMemBlockBinaryFind(&section->entries, key, compare)
                                 : ListMemBlockFind(&section->entries, -1, key, compare);
    const int32_t got = iniFindEntryIndex(handle, section, key) + 1;
    if (!section->sorted) {
        check(got == expected, "an entry lookup differs from the list search");
    } else {
        check((got != 0) == (expected != 0), "an entry lookup differs from the binary search");
        if (got != 0)
            check(sameName(handle, key, iniEntryAt(section, got - 1)->key), "a wrong entry");
    }
}

std::string s_directory;

void removeDirectory() {
    if (s_directory.empty()) return;
    DIR* directory = opendir(s_directory.c_str());
    if (directory != nullptr) {
        while (struct dirent* entry = readdir(directory)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
                unlink((s_directory + "/" + entry->d_name).c_str());
            }
        }
        closedir(directory);
    }
    rmdir(s_directory.c_str());
}

void prepareDirectory() {
    if (!s_directory.empty()) return;
    char pattern[] = "/tmp/ini-fuzz-XXXXXX";
    check(mkdtemp(pattern) != nullptr, "mkdtemp failed");
    s_directory = pattern;
    zqrtSetRoot(s_directory.c_str());
    atexit(removeDirectory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Options options;
    options.sorted = data[0] & 1;
    options.allowEmpty = (data[0] >> 1) & 1;
    options.caseSensitive = (data[0] >> 2) & 1;
    options.byteByByte = (data[0] >> 3) & 1;
    options.useTemporaryFile = (data[0] >> 4) & 1;
    options.throughFile = (data[0] >> 5) == 7;
    options.width = 20 + data[1] * 2;
    options.breakCharacter = static_cast<char>(data[2]);
    const char* text = reinterpret_cast<const char*>(data + 3);
    const size_t length = size - 3;

    // The file reader against IniRead over a LineFile.
    IniHandle* first = newDocument(options);
    const int32_t readResult = iniReadMemory(first, text, length);
    if (readResult == IniErrUnsupportedEncoding) {
        check(iniSectionCount(first) == 0, "a refused encoding left sections");
        IniDispose(first);
        return 0;
    }
    check(readResult == 0, "reading memory failed");
    const size_t start = (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) ? 3 : 0;
    IniHandle* reference = newDocument(options);
    Memory memory = {text + start, length - start, 0, options.byteByByte ? 1 : SIZE_MAX};
    LineFile* lines = LineFileNew(readMemory, &memory);
    check(lines != nullptr, "LineFileNew failed");
    check(IniRead(reference, IniLineFileInputFunction, lines) == 0, "IniRead failed");
    LineFileDispose(lines);
    const std::string firstDump = dump(first, true);
    check(firstDump == dump(reference, true), "the readers disagree");
    check(IniGetFirstErrorLine(first) == IniGetFirstErrorLine(reference),
          "first error lines differ");
    IniDispose(reference);

    // The lookups answer as the list operations' own searches would, before
    // and after the lists get their hash indexes.
    for (int pass = 0; pass < 3; ++pass) {
        for (uint32_t s = 0; s < iniSectionCount(first); ++s) {
            const IniSection* section = iniSectionAt(first, s);
            checkLookup(first, section->name);
            for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
                const IniSection* found = iniFindSection(first, section->name);
                if (found != nullptr) checkEntryLookup(first, found, iniEntryAt(section, e)->key);
            }
        }
    }

    // Typed getters on whatever the values hold.
    for (uint32_t s = 0; s < iniSectionCount(first) && s < 8; ++s) {
        const IniSection* section = iniSectionAt(first, s);
        for (uint32_t e = 0; e < iniEntryCount(section) && e < 8; ++e) {
            const IniEntry* entry = iniEntryAt(section, e);
            int32_t i;
            uint32_t u;
            double d;
            const char* string;
            IniGetInt32(first, section->name, entry->key, &i);
            IniGetUInt32(first, section->name, entry->key, &u);
            IniGetReal(first, section->name, entry->key, &d);
            IniGetBool(first, section->name, entry->key, &i);
            IniGetString(first, section->name, entry->key, &string);
        }
    }

    // Written without a width limit, read again.
    const bool wholeRoundTrip = promisesRoundTrip(first, false);
    IniSetOutputOptions(first, -1, 0, 0, 1);
    std::string written;
    check(IniWrite(first, appendLine, &written) == 0, "IniWrite failed");
    if (wholeRoundTrip) {
        IniHandle* again = newDocument(options);
        check(iniReadMemory(again, written.data(), written.size()) == 0, "reading back failed");
        check(dump(again, false) == dump(first, false), "the document did not read back");
        IniDispose(again);
    }

    // Every value quoted, split at the chosen width and break character.
    if (promisesRoundTrip(first, true)) {
        for (uint32_t s = 0; s < iniSectionCount(first); ++s) {
            const IniSection* section = iniSectionAt(first, s);
            for (uint32_t e = 0; e < iniEntryCount(section); ++e)
                iniEntryAt(section, e)->quoted = 1;
        }
        IniSetOutputOptions(first, options.width, options.breakCharacter, 0, 1);
        std::string split;
        const int32_t result = IniWrite(first, appendLine, &split);
        check(result == 0 || result == IniErrLineTooNarrow, "splitting failed");
        if (result == 0) {
            IniHandle* again = newDocument(options);
            check(iniReadMemory(again, split.data(), split.size()) == 0, "reading pieces failed");
            check(dump(again, false) == dump(first, false), "split values did not read back");
            IniDispose(again);
        }
    }

    // Now and then through a real file.
    if (options.throughFile && wholeRoundTrip) {
        prepareDirectory();
        IniSetOutputOptions(first, -1, 0, data[1] & 1, options.useTemporaryFile);
        check(IniWriteFile(first, "/f.ini") == 0, "IniWriteFile failed");
        IniHandle* again = newDocument(options);
        check(IniReadFile(again, "/f.ini") == 0, "IniReadFile failed");
        check(dump(again, false) == dump(first, false), "the file did not read back");
        check(IniFileChanged(again) == 0, "the file changed");
        IniDispose(again);
    }
    // Values set anew get texts of their own; compacting the document moves
    // them into its arena and changes no answer.
    for (uint32_t s = 0; s < iniSectionCount(first) && s < 8; ++s) {
        const IniSection* section = iniSectionAt(first, s);
        for (uint32_t e = 0; e < iniEntryCount(section) && e < 8; ++e) {
            const IniEntry* entry = iniEntryAt(section, e);
            const std::string name(section->name);
            const std::string key(entry->key);
            const std::string value(entry->value);
            IniSetString(first, name.c_str(), key.c_str(), value.c_str());
        }
    }
    const std::string beforeCompact = dump(first, true);
    std::string writtenBefore;
    const int32_t writeBefore = IniWrite(first, appendLine, &writtenBefore);
    IniCompact(first);
    check(dump(first, true) == beforeCompact, "compacting changed the document");
    std::string writtenAfter;
    check(
        IniWrite(first, appendLine, &writtenAfter) == writeBefore && writtenAfter == writtenBefore,
        "compacting changed what is written");
    IniDispose(first);
    return 0;
}
