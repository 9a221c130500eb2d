// Writing a document line by line: section headers, entries ("key = value",
// the value in double quotes when the entry is quoted) and an empty line
// behind each section.  An entry wider than the line width is split over
// numbered pieces ("key Line0001 = ...") that the reader joins again; one
// whose key leaves no room for a piece is refused, or written whole when the
// handle says so.
//
// Every line is built whole in one buffer and handed to the output function
// in one call.  The buffer is reused for all lines and grows as needed, where
// the line width alone would not bound it (no limit, or headers).

#include <stdio.h>
#include <string.h>

#include "ini/document/ini_writer.h"

#include "ini/store/ini_alloc.h"
#include "ini/document/ini_document.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr char k_Equals[] = " = ";
constexpr char k_Line[] = " Line";
// How many entries ahead the writer asks for the texts it will write: a
// sorted document's texts lie where the file had them, in another order.
constexpr uint32_t k_PrefetchAhead = 8;

// Room a piece line needs besides key and piece: " Line", four digits,
// " = ", and the two quotes of a quoted entry.
constexpr int64_t k_PieceOverhead = 12;
constexpr int64_t k_QuotedPieceOverhead = 14;

struct LineBuffer {
    char* text = nullptr;
    size_t capacity = 0;
    size_t length = 0;

    ~LineBuffer() { iniFree(text); }

    bool reserve(size_t size) {
        if (size <= capacity) return true;
        size_t grown = capacity < 256 ? 256 : capacity;
        while (grown < size) grown = (grown > SIZE_MAX / 2) ? size : grown * 2;
        char* moved = static_cast<char*>(iniRealloc(text, grown));
        if (moved == nullptr) return false;
        text = moved;
        capacity = grown;
        return true;
    }
    void clear() { length = 0; }
    // Callers reserve first.
    void append(const char* bytes, size_t count) {
        memcpy(text + length, bytes, count);
        length += count;
    }
    void append(char c) { text[length++] = c; }
    const char* finish() {
        text[length] = '\0';
        return text;
    }
    int32_t emit(IniLineFunction line, void* sink) { return line(sink, finish(), length); }
};

// At least four digits, with leading zeros, as "%04d" writes a positive number.
void appendPieceNumber(LineBuffer& line, uint32_t number) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count < 4) digits[count++] = '0';
    while (count > 0) line.append(digits[--count]);
}

int32_t writeEntry(const IniHandle* handle, const IniEntry& entry, LineBuffer& line,
                   IniLineFunction output, void* sink) {
    const size_t keyLength = strlen(entry.key);
    const size_t valueLength = strlen(entry.value);
    const bool quoted = entry.quoted != 0;
    const int64_t whole = static_cast<int64_t>(keyLength) + 3 + static_cast<int64_t>(valueLength) +
                          (quoted ? 2 : 0);
    const int64_t width = handle->lineWidth == -1 ? whole : handle->lineWidth;

    const int64_t piece = width - static_cast<int64_t>(keyLength) -
                          (quoted ? k_QuotedPieceOverhead : k_PieceOverhead);
    if (whole <= width || (piece < 1 && handle->longKeysWhole != 0)) {
        if (!line.reserve(static_cast<size_t>(whole) + 1)) return IniErrNoMemory;
        line.clear();
        line.append(entry.key, keyLength);
        line.append(k_Equals, 3);
        if (quoted) line.append('"');
        line.append(entry.value, valueLength);
        if (quoted) line.append('"');
        return line.emit(output, sink);
    }

    if (piece < 1) return IniErrLineTooNarrow;
    // A piece line is at most the width plus the digits of numbers above 9999,
    // and never longer than the whole entry with its piece overhead.
    const int64_t longest = (width < whole ? width : whole) + 32;
    if (!line.reserve(static_cast<size_t>(longest))) return IniErrNoMemory;
    const char breakCharacter = handle->lineBreakCharacter;
    size_t position = 0;
    uint32_t number = 1;
    while (position < valueLength) {
        const size_t remaining = valueLength - position;
        size_t length = static_cast<size_t>(piece);
        if (remaining < length) {
            length = remaining;
        } else if (breakCharacter != '\0') {
            // End just behind the last break character that fits.
            for (size_t k = length; k > 0; --k) {
                if (entry.value[position + k - 1] == breakCharacter) {
                    length = k;
                    break;
                }
            }
        }
        line.clear();
        line.append(entry.key, keyLength);
        line.append(k_Line, 5);
        appendPieceNumber(line, number);
        line.append(k_Equals, 3);
        if (quoted) line.append('"');
        line.append(entry.value + position, length);
        if (quoted) line.append('"');
        const int32_t result = line.emit(output, sink);
        if (result < 0) return result;
        position += length;
        ++number;
    }
    return 0;
}

// The public output functions see lines without their length.
struct OutputAdapter {
    IniOutputFunction output;
    void* sink;
};

int32_t adaptLine(void* adapter, const char* text, size_t) {
    const OutputAdapter* target = static_cast<const OutputAdapter*>(adapter);
    return target->output(target->sink, text);
}

}  // namespace

int32_t IniSetOutputOptions(IniHandle* handle, int32_t lineWidth, char lineBreakCharacter,
                            int32_t writeByteOrderMark, int32_t useTemporaryFile) {
    if (handle == nullptr) return IniErrInvalid;
    handle->lineWidth = lineWidth;
    handle->lineBreakCharacter = lineBreakCharacter;
    handle->writeByteOrderMark = writeByteOrderMark;
    handle->useTemporaryFile = useTemporaryFile;
    return 1;
}

int32_t IniSetLongKeysWhole(IniHandle* handle, int32_t whole) {
    if (handle == nullptr) return IniErrInvalid;
    handle->longKeysWhole = whole != 0 ? 1 : 0;
    return 1;
}

int32_t iniWriteLines(const IniHandle* handle, IniLineFunction output, void* sink) {
    LineBuffer line;
    const uint32_t sections = iniSectionCount(handle);
    for (uint32_t s = 0; s < sections; ++s) {
        const IniSection* section = iniSectionAt(handle, s);
        const size_t nameLength = strlen(section->name);
        if (nameLength > SIZE_MAX - 3 || !line.reserve(nameLength + 3)) return IniErrNoMemory;
        line.clear();
        line.append('[');
        line.append(section->name, nameLength);
        line.append(']');
        int32_t result = line.emit(output, sink);
        if (result < 0) return result;
        const uint32_t runs = iniListRunCount(&section->entries);
        for (uint32_t run = 0; run < runs; ++run) {
            uint32_t count = 0;
            const IniEntry* entries =
                reinterpret_cast<const IniEntry*>(iniListRun(&section->entries, run, &count));
            for (uint32_t e = 0; e < count; ++e) {
                if (e + k_PrefetchAhead < count) {
                    __builtin_prefetch(entries[e + k_PrefetchAhead].key);
                    __builtin_prefetch(entries[e + k_PrefetchAhead].value);
                }
                result = writeEntry(handle, entries[e], line, output, sink);
                if (result < 0) return result;
            }
        }
        result = output(sink, "", 0);
        if (result < 0) return result;
    }
    return 0;
}

int32_t IniWrite(const IniHandle* handle, IniOutputFunction output, void* sink) {
    if (handle == nullptr || output == nullptr) return IniErrInvalid;
    OutputAdapter adapter = {output, sink};
    return iniWriteLines(handle, adaptLine, &adapter);
}

int32_t IniFileOutputFunc(void* stream, const char* text) {
    FILE* file = static_cast<FILE*>(stream);
    if (file == nullptr || text == nullptr) return IniErrInvalid;
    const char* p = text;
    for (;;) {
        const char* lineFeed = strchr(p, '\n');
        const size_t length = lineFeed ? static_cast<size_t>(lineFeed - p) : strlen(p);
        if (length != 0 && zqrtFwrite(p, 1, length, file) != length) return IniErrWrite;
        if (zqrtFwrite("\r\n", 1, 2, file) != 2) return IniErrWrite;
        if (lineFeed == nullptr) return 0;
        p = lineFeed + 1;
    }
}
