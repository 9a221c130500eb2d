// The line reader: lines of a block source, read through a buffer of 2084
// bytes, with every line-end convention of the files in the field.
//
// Line feed, carriage return and a zero byte end a line.  At the start of a
// line, a terminator that differs from the one that ended the previous line
// is the second half of a pair (CR LF, LF CR) and belongs to that line; the
// same terminator twice ends an empty line.  Lines are numbered from 1.

#include <stdio.h>
#include <string.h>

#include "ini/ini.h"
#include "ini/store/ini_alloc.h"
#include "ini/store/ini_compare.h"
#include "zqrt/zqrt_fs.h"

struct LineFile {
    LineFileReadFunction read;
    void* source;
    uint32_t size;           // bytes in the buffer
    uint32_t position;       // the next byte to look at
    int32_t lastTerminator;  // the terminator that ended the previous line, or -1
    int32_t lineCount;       // completed lines
    bool inLine;             // part of the current line has been delivered already
    char buffer[k_LineFileBufferSize];
};

namespace {

inline bool isTerminator(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// Reads the next line or the next part of it into buffer (capacity
// characters and a terminator).  Neither flag set means the buffer filled up
// and the line goes on.
int32_t readLine(LineFile* file, char* buffer, int32_t capacity, int32_t* endOfInput,
                 int32_t* endOfLine) {
    *endOfInput = 0;
    *endOfLine = 0;
    int32_t stored = 0;
    for (;;) {
        if (file->position == file->size) {
            uint32_t got = 0;
            const int32_t answer =
                file->read(file->source, k_LineFileBufferSize, &got, file->buffer);
            if (answer < 0) {
                buffer[stored] = '\0';
                return answer;
            }
            if (got > k_LineFileBufferSize) got = k_LineFileBufferSize;
            file->size = got;
            file->position = 0;
            if (got == 0) {
                // The source is exhausted: what there is of a line completes it.
                if (stored > 0 || file->inLine) {
                    ++file->lineCount;
                    file->inLine = false;
                    file->lastTerminator = -1;
                    *endOfLine = 1;
                } else {
                    *endOfInput = 1;
                }
                buffer[stored] = '\0';
                return 0;
            }
        }
        const char c = file->buffer[file->position];
        if (isTerminator(c)) {
            if (!file->inLine && stored == 0 && file->lastTerminator >= 0 &&
                c != static_cast<char>(file->lastTerminator)) {
                // The second half of a pair ending the previous line.
                ++file->position;
                file->lastTerminator = -1;
                continue;
            }
            ++file->position;
            ++file->lineCount;
            file->lastTerminator = static_cast<unsigned char>(c);
            file->inLine = false;
            *endOfLine = 1;
            buffer[stored] = '\0';
            return 0;
        }
        if (stored == capacity) {
            file->inLine = true;
            buffer[stored] = '\0';
            return 0;
        }
        // Copy the run of ordinary characters that fits in one go.
        const char* from = file->buffer + file->position;
        uint32_t available = file->size - file->position;
        const uint32_t room = static_cast<uint32_t>(capacity - stored);
        if (available > room) available = room;
        uint32_t run = 0;
        while (run < available && !isTerminator(from[run])) ++run;
        memcpy(buffer + stored, from, run);
        stored += static_cast<int32_t>(run);
        file->position += run;
    }
}

bool isBlank(const char* text) {
    while (iniIsSpace(static_cast<unsigned char>(*text))) ++text;
    return *text == '\0';
}

}  // namespace

LineFile* LineFileNew(LineFileReadFunction read, void* source) {
    LineFile* file = static_cast<LineFile*>(iniMalloc(sizeof(LineFile)));
    if (file == nullptr) return nullptr;
    file->read = read ? read : LineFileReadFromFile;
    file->source = source;
    file->size = 0;
    file->position = 0;
    file->lastTerminator = -1;
    file->lineCount = 0;
    file->inLine = false;
    return file;
}

void LineFileDispose(LineFile* lineFile) { iniFree(lineFile); }

int32_t LineFileReadFromFile(void* stream, uint32_t count, uint32_t* bytesRead, char* buffer) {
    FILE* file = static_cast<FILE*>(stream);
    *bytesRead = static_cast<uint32_t>(zqrtFread(buffer, 1, count, file));
    return ferror(file) ? IniErrRead : 0;
}

// Blank lines are skipped only when they are whole lines: a part of a long
// line that happens to be white space is delivered like any other, so that a
// line is never merged with the next one or loses its inner spaces.
int32_t IniLineFileInputFunction(void* lineFile, char* buffer, int32_t capacity,
                                 int32_t* endOfInput, int32_t* endOfLine, int32_t* lineNumber) {
    LineFile* file = static_cast<LineFile*>(lineFile);
    if (file == nullptr || buffer == nullptr || capacity < 1) return IniErrInvalid;
    for (;;) {
        const bool fresh = !file->inLine;
        const int32_t answer = readLine(file, buffer, capacity, endOfInput, endOfLine);
        if (answer < 0) return answer;
        if (fresh && *endOfLine && isBlank(buffer)) continue;
        break;
    }
    *lineNumber = file->lineCount;
    return 0;
}
