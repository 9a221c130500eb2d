// Reading a document from any line source, and the steps that every read
// shares: building sections and entries from lines, and what happens once the
// input is exhausted.

#include "ini/document/ini_reader.h"

#include <string.h>

#include "ini/store/ini_alloc.h"
#include "ini/store/ini_arena.h"
#include "ini/document/ini_join_runs.h"
#include "ini/document/ini_lookup.h"
#include "ini/document/ini_parse_line.h"

namespace {

// The first working buffer; it doubles for every longer line.
constexpr int32_t k_FirstLineCapacity = 256;

// Makes a new section for every header, even when the name was seen before, and directs the
// entries that follow to it. The record comes from the arena, so a failure here frees only the
// entry list, which has memory of its own.
int32_t addSection(IniDocumentBuilder* builder, const IniParsedLine& parsed, int32_t lineNumber) {
    IniHandle* handle = builder->handle;
    IniSection* section =
        static_cast<IniSection*>(iniArenaAlloc(&handle->arena, sizeof(IniSection)));
    if (section == nullptr) return IniErrNoMemory;
    if (builder->inPlace) {
        // The zero byte lands on the "]" or on white space before it, which the parser has already
        // passed.
        parsed.name[parsed.nameLength] = '\0';
        section->name = parsed.name;
    } else {
        section->name = iniArenaCopy(&handle->arena, parsed.name, parsed.nameLength);
        if (section->name == nullptr) return IniErrNoMemory;
    }
    if (iniListInit(&section->entries, sizeof(IniEntry)) < 0) return IniErrNoMemory;
    iniNameSection(section, parsed.nameLength);
    section->line = lineNumber;
    // In a sorted document the mark is set before the entries arrive in file order. The sort in
    // iniFinishRead makes it true, so that call must follow a failed read too.
    section->sorted = handle->sorted;
    section->ownsMemory = 0;
    section->sortedEpoch = handle->caseEpoch;
    iniIndexInit(&section->index);
    IniSpot spot;
    if (iniListAppend(&handle->sections, &section, &spot) < 0) {
        iniListFree(&section->entries);
        return IniErrNoMemory;
    }
    iniAppendedSection(handle, spot);
    builder->section = section;
    return 0;
}

// Appends the entry to the current section in input order, without looking for the same key;
// builder->section must not be null.
int32_t addEntry(IniDocumentBuilder* builder, const IniParsedLine& parsed, int32_t lineNumber) {
    IniHandle* handle = builder->handle;
    IniEntry entry;
    if (builder->inPlace) {
        // Both spans are known by now, so overwriting the "=" does no harm. The byte behind the
        // value may be the line's own terminator, which is why buildLines notes that character
        // before it passes the line on.
        parsed.name[parsed.nameLength] = '\0';
        parsed.value[parsed.valueLength] = '\0';
        entry.key = parsed.name;
        iniSetEntryValue(&entry, parsed.value, parsed.valueLength);
    } else {
        // Key and value share one block, each with its zero byte: "ab" and "xyz" take 7 bytes,
        // with the value at offset 3.
        const size_t bytes = parsed.nameLength + parsed.valueLength + 2;
        char* text = static_cast<char*>(iniArenaAlloc(&handle->arena, bytes));
        if (text == nullptr) return IniErrNoMemory;
        memcpy(text, parsed.name, parsed.nameLength);
        text[parsed.nameLength] = '\0';
        char* value = text + parsed.nameLength + 1;
        if (parsed.valueLength != 0) memcpy(value, parsed.value, parsed.valueLength);
        value[parsed.valueLength] = '\0';
        entry.key = text;
        iniSetEntryValue(&entry, value, parsed.valueLength);
    }
    iniNameEntry(&entry, parsed.nameLength);
    entry.line = lineNumber;
    entry.quoted = parsed.quoted ? 1 : 0;
    entry.ownsText = 0;
    // Sections made by this read are flat, and none has an index yet.
    if (listAppend<IniEntry>(&builder->section->entries, entry) < 0) return IniErrNoMemory;
    if (iniKeyMayBeNumbered(parsed.name, parsed.nameLength)) handle->mayHoldNumberedKeys = 1;
    return 0;
}

}  // namespace

int32_t iniBuildLine(IniDocumentBuilder* builder, char* line, size_t length, int32_t lineNumber) {
    IniParsedLine parsed;
    switch (IniParseLine(line, length, builder->handle->allowEmptyValues != 0, &parsed)) {
        case k_IniLineBlank:
        case k_IniLineComment:
            return 0;
        case k_IniLineSection:
            return addSection(builder, parsed, lineNumber);
        case k_IniLineEntry:
            // An entry before the first header is dropped without being recorded as an error.
            if (builder->section == nullptr) return 0;
            return addEntry(builder, parsed, lineNumber);
        case k_IniLineMalformed:
            // Only the first malformed line is remembered, -1 meaning none so far; the read goes
            // on after it.
            if (builder->handle->firstErrorLine == -1) builder->handle->firstErrorLine = lineNumber;
            return 0;
    }
    return 0;
}

// Joins before it sorts, so the lists are sorted in the form the join leaves them. A failed join
// does not stop the sorting and trimming, and its result is returned at the end.
int32_t iniFinishRead(IniHandle* handle) {
    int32_t result = 0;
    if (handle->mayHoldNumberedKeys) {
        result = IniJoinLineRuns(handle);
        // After a failed join the flag stays set, so the next read to finish tries again.
        if (result == 0) handle->mayHoldNumberedKeys = 0;
    }
    if (handle->sorted) IniSortAll(handle);
    iniListForEach(&handle->sections, [](uint8_t* slot, uint32_t) {
        IniList* entries = &(*reinterpret_cast<IniSection**>(slot))->entries;
        if (entries->blocks == nullptr) listShrinkToFit(entries);
    });
    return result;
}

// Collects one whole line at a time in a growing buffer and hands it to iniBuildLine, which copies
// what it keeps because the buffer is reused. Lines built before a failure stay in the document.
int32_t IniRead(IniHandle* handle, IniInputFunction input, void* source) {
    if (handle == nullptr || input == nullptr) return IniErrInvalid;
    int32_t capacity = k_FirstLineCapacity;
    char* buffer = static_cast<char*>(iniMalloc(static_cast<size_t>(capacity)));
    if (buffer == nullptr) return IniErrNoMemory;

    IniDocumentBuilder builder = {handle, nullptr, false};
    int32_t result = 0;
    for (;;) {
        int32_t endOfInput = 0;
        int32_t endOfLine = 0;
        int32_t lineNumber = 0;
        // An input that writes nothing then leaves an empty line, not the text of the previous
        // one.
        buffer[0] = '\0';
        int32_t answer = input(source, buffer, capacity - 1, &endOfInput, &endOfLine, &lineNumber);
        if (answer < 0) {
            result = answer;
            break;
        }
        size_t used = strnlen(buffer, static_cast<size_t>(capacity) - 1);
        // A line longer than the buffer: double it and ask for the rest.
        while (!endOfLine && !endOfInput) {
            // The capacity doubles from 256 and stops at 2^30, since doubling once more would
            // overflow int32_t.
            if (capacity > INT32_MAX / 2) {
                result = IniErrNoMemory;
                break;
            }
            // The old block stays in buffer until the call succeeds, so a failure still frees it
            // behind the loop.
            char* grown = static_cast<char*>(iniRealloc(buffer, static_cast<size_t>(capacity) * 2));
            if (grown == nullptr) {
                result = IniErrNoMemory;
                break;
            }
            buffer = grown;
            capacity *= 2;
            // With 255 characters read into the first 256 bytes, the capacity becomes 512 and the
            // room 512 - 255 - 1 = 256, one byte being kept for the ending zero.
            const int32_t room = capacity - static_cast<int32_t>(used) - 1;
            buffer[used] = '\0';
            answer = input(source, buffer + used, room, &endOfInput, &endOfLine, &lineNumber);
            if (answer < 0) {
                result = answer;
                break;
            }
            used += strnlen(buffer + used, static_cast<size_t>(room));
        }
        // The breaks above leave only the inner loop, so a failure has to be passed on here.
        if (result < 0) break;
        // Input that ends without text gives no further line; a last line without a line end still
        // has text and is built below.
        if (endOfInput && used == 0) break;
        result = iniBuildLine(&builder, buffer, used, lineNumber);
        if (result < 0 || endOfInput) break;
    }
    iniFree(buffer);
    const int32_t finished = iniFinishRead(handle);
    // An error of the read itself takes precedence over one from finishing.
    return result < 0 ? result : finished;
}
