// Reading a file into a document.
//
// The file is read whole into one block that the document's arena adopts,
// and its lines are cut into names, keys and values in place: no line is
// copied, no entry allocated on its own.  The lines, their numbers and what
// becomes of them are exactly those the line reader (LineFile) and IniRead
// give for the same bytes; only the buffering differs.

#include "ini/document/ini_read_file.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ini/ini.h"
#include "ini/store/ini_alloc.h"
#include "ini/store/ini_arena.h"
#include "ini/document/ini_file_state.h"
#include "foundation/osdep/open_regular.h"
#include "ini/document/ini_reader.h"
#include "zqrt/zqrt_fs.h"

namespace {

// Zero bytes behind the text: the first ends the last line, the others let
// the scanner load whole blocks without reading past the allocation.
constexpr size_t k_Slack = 16;
// Room beyond the size the file had when opened: the read that finds the end
// of the file needs some, and a file that grew meanwhile is read whole too.
constexpr size_t k_ReadStep = 256;

inline bool isTerminator(unsigned char c) { return c == '\n' || c == '\r' || c == '\0'; }

// The first line feed, carriage return or zero byte from p on.  The text is
// followed by a zero byte and k_Slack - 1 more readable bytes, so the scan
// always stops within the allocation.
inline const char* findLineEnd(const char* p) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, carriageReturn)),
            _mm_cmpeq_epi8(block, zero));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#else
    constexpr uint64_t k_Ones = 0x0101010101010101ull;
    constexpr uint64_t k_Highs = 0x8080808080808080ull;
    for (;;) {
        uint64_t word;
        memcpy(&word, p, sizeof word);
        const uint64_t lineFeed = word ^ (k_Ones * '\n');
        const uint64_t carriageReturn = word ^ (k_Ones * '\r');
        const uint64_t hits = ((word - k_Ones) & ~word) | ((lineFeed - k_Ones) & ~lineFeed) |
                              ((carriageReturn - k_Ones) & ~carriageReturn);
        if ((hits & k_Highs) != 0) {
            while (!isTerminator(static_cast<unsigned char>(*p))) ++p;
            return p;
        }
        p += 8;
    }
#endif
}

// Where the text of a file starts: 0, 3 behind a UTF-8 byte-order mark, or
// -1 for the marks of UTF-16 and UTF-32, which the library does not read.
int32_t textStart(const unsigned char* bytes, size_t length) {
    if (length >= 4 && ((bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) ||
                        (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF))) {
        return -1;
    }
    if (length >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return -1;
    }
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 3;
    return 0;
}

// The whole file behind k_IniArenaChunkHeader free bytes, followed by
// k_Slack zero bytes.  A read error stops the read where it happened.
struct FileBytes {
    char* block;
    size_t length;
    bool readError;
};

int32_t readWhole(int fd, size_t expected, FileBytes* bytes) {
    size_t capacity = expected + k_ReadStep;
    if (expected > SIZE_MAX - k_ReadStep - k_IniArenaChunkHeader - k_Slack) return IniErrNoMemory;
    char* block = static_cast<char*>(iniMalloc(k_IniArenaChunkHeader + capacity + k_Slack));
    if (block == nullptr) return IniErrNoMemory;
    size_t length = 0;
    bool readError = false;
    for (;;) {
        if (length == capacity) {
            if (capacity > (SIZE_MAX - k_IniArenaChunkHeader - k_Slack) / 2) {
                iniFree(block);
                return IniErrNoMemory;
            }
            char* grown = static_cast<char*>(
                iniRealloc(block, k_IniArenaChunkHeader + capacity * 2 + k_Slack));
            if (grown == nullptr) {
                iniFree(block);
                return IniErrNoMemory;
            }
            block = grown;
            capacity *= 2;
        }
        const ssize_t got = zqrtRead(fd, block + k_IniArenaChunkHeader + length, capacity - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            readError = true;
            break;
        }
        if (got == 0) break;
        length += static_cast<size_t>(got);
    }
    memset(block + k_IniArenaChunkHeader + length, 0, k_Slack);
    bytes->block = block;
    bytes->length = length;
    bytes->readError = readError;
    return 0;
}

// Cuts the lines of text (length bytes, a zero byte behind) into the document.
int32_t buildLines(IniHandle* handle, char* text, size_t length) {
    IniDocumentBuilder builder = {handle, nullptr, true};
    char* p = text;
    char* const end = text + length;
    int lastTerminator = -1;
    uint32_t line = 0;
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isTerminator(c)) {
            ++p;
            if (lastTerminator >= 0 && c != lastTerminator) {
                lastTerminator = -1;  // the second half of CR LF or LF CR
            } else {
                ++line;  // an empty line
                lastTerminator = c;
            }
            continue;
        }
        char* lineEnd = const_cast<char*>(findLineEnd(p));
        ++line;
        if (lineEnd < end) lastTerminator = static_cast<unsigned char>(*lineEnd);
        const int32_t result = iniBuildLine(&builder, p, static_cast<size_t>(lineEnd - p),
                                            static_cast<int32_t>(line & 0x7FFFFFFF));
        if (result < 0) return result;
        p = lineEnd + 1;
    }
    return 0;
}

// Reads the bytes of a file (behind the arena's header space, k_Slack zero
// bytes behind them) into the document, remembering path when it is given.
// The block is the document's from here on, or freed.
int32_t readBytes(IniHandle* handle, FileBytes bytes, const char* path, time_t modificationTime) {
    char* const data = bytes.block + k_IniArenaChunkHeader;
    const int32_t start = textStart(reinterpret_cast<unsigned char*>(data), bytes.length);
    if (start < 0) {
        iniFree(bytes.block);
        return IniErrUnsupportedEncoding;
    }
    if (path != nullptr) iniRememberFile(handle, path, modificationTime);

    size_t length = bytes.length;
    if (bytes.readError) {
        // Only the lines that ended before the failing read are taken.
        while (length > static_cast<size_t>(start) &&
               !isTerminator(static_cast<unsigned char>(data[length - 1]))) {
            --length;
        }
        data[length] = '\0';
    }
    iniArenaAdopt(&handle->arena, bytes.block);
    int32_t result = buildLines(handle, data + start, length - static_cast<size_t>(start));
    const int32_t finished = iniFinishRead(handle);
    if (result == 0) result = finished;
    if (result == 0 && bytes.readError) result = IniErrRead;
    return result;
}

}  // namespace

int32_t iniReadMemory(IniHandle* handle, const char* bytes, size_t length) {
    if (handle == nullptr || (bytes == nullptr && length != 0)) return IniErrInvalid;
    if (length > SIZE_MAX - k_IniArenaChunkHeader - k_Slack) return IniErrNoMemory;
    FileBytes copy;
    copy.block = static_cast<char*>(iniMalloc(k_IniArenaChunkHeader + length + k_Slack));
    if (copy.block == nullptr) return IniErrNoMemory;
    if (length != 0) memcpy(copy.block + k_IniArenaChunkHeader, bytes, length);
    memset(copy.block + k_IniArenaChunkHeader + length, 0, k_Slack);
    copy.length = length;
    copy.readError = false;
    return readBytes(handle, copy, nullptr, 0);
}

int32_t IniReadFile(IniHandle* handle, const char* path) {
    if (handle == nullptr) return IniErrInvalid;
    if (path == nullptr || strlen(path) > k_IniMaxPath) return IniErrOpenRead;
    // Anything but a regular file reads as a file that cannot be opened.
    int fd;
    struct stat status;
    if (openRegularFile(path, &fd, &status) != FileRead::Read) return IniErrOpenRead;
    size_t expected = 0;
    if (status.st_size > 0) {
        if (static_cast<uint64_t>(status.st_size) > SIZE_MAX / 2) {
            zqrtClose(fd);
            return IniErrNoMemory;
        }
        expected = static_cast<size_t>(status.st_size);
    }
    FileBytes bytes;
    const int32_t readResult = readWhole(fd, expected, &bytes);
    zqrtClose(fd);
    if (readResult < 0) return readResult;
    return readBytes(handle, bytes, path, status.st_mtime);
}

int32_t IniWasReadInPart(int32_t readResult) {
    return readResult == IniErrRead || readResult == IniErrUnsupportedEncoding ? 1 : 0;
}
