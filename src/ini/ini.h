// The INI library: one INI document in memory per handle, read from a file or
// any line source, looked up and changed through typed getters and setters,
// and written back whole.  Plain C-style functions: results of 0 or above are
// success, the negative IniErr codes below are failures, nothing throws.
//
// Documents are 8-bit text; the library converts no character sets.  A handle
// has no lock: one task uses it at a time.
#ifndef VKSUTILS_INI_INI_H
#define VKSUTILS_INI_INI_H

#include <stdint.h>
#include <stdio.h>

// Result codes of every operation of the library.
enum {
    IniErrLineTooNarrow = -2,        // a value must be split but no character fits a piece
    IniErrUnsupportedEncoding = -3,  // the file begins with a UTF-16 or UTF-32 mark
    IniErrEmptyPath = -4,            // no file is remembered
    IniErrIO = -5,                   // an unexpected answer of the file system
    IniErrEmptyName = -6,            // a set with an empty section name or key
    IniErrNoMemory = -12,            // an allocation failed
    IniErrAccess = -13,              // the target cannot be opened for writing
    IniErrInvalid = -22,             // a status cannot be read, a rename failed, a bad argument
    IniErrWrite = -28,               // a write, flush or sync stored less than asked
    IniErrOpenRead = -5001,          // the file cannot be opened for reading
    IniErrRead = -5002,              // the source reported a read error
    IniErrNoTempName = -5003,        // all 1000 temporary names are taken
    IniErrOpenWrite = -5004,         // the output file cannot be created
    IniErrNotInt32 = -5021,          // not a signed 32-bit decimal number
    IniErrNotUInt32 = -5022,         // not an unsigned 32-bit decimal number
    IniErrNotReal = -5023,           // not a real number
    IniErrNotBool = -5024,           // neither "True" nor "False"
};

// The longest path a handle remembers, without its terminator.  Longer paths
// are refused, never cut.
constexpr uint32_t k_IniMaxPath = 255;

// ---------------------------------------------------------------------------
// Resizable blocks and the growable arrays built on them.

// A resizable byte block.  New bytes are always zero.  A failed allocation
// leaves the block as it was.
struct MemBlock {
    uint8_t* data;
    uint32_t size;
};

// Makes a zero-filled block of size bytes (no data for 0).  0 or IniErrNoMemory.
int32_t MemBlockInit(MemBlock* block, uint32_t size);
// Resizes; added bytes are zero; the same size does nothing.  0 or IniErrNoMemory.
int32_t MemBlockResize(MemBlock* block, uint32_t size);
void MemBlockFree(MemBlock* block);

// A growable array of fixed-size elements kept in one MemBlock: a header with
// the capacity, the element size and the count, then the element slots.
//
// Positions are 1-based.  Insertion takes 1..count (before that element),
// 0 or count + 1 (append) and -1 (the front); element access takes 1..count,
// 0 for the last and -1 for the first.  The slots may move whenever the list
// grows or shrinks, so pointers into them last only until the next change.
struct ListMemBlock {
    MemBlock block;
};

// (key, element) -> negative, 0 or positive.  The element is a pointer to the
// slot; the key is whatever the caller hands to the search.
typedef int (*ListMemBlockCompareFunction)(const void* key, const void* element);

// The element size that ListMemBlockCompare uses, stored by every operation
// that is given no comparator.
extern uint32_t gListMemBlockCompareSize;
// Compares two elements bytewise over gListMemBlockCompareSize bytes.
int ListMemBlockCompare(const void* key, const void* element);

int32_t ListMemBlockInit(ListMemBlock* list, uint32_t elementSize, uint32_t capacity);
void ListMemBlockFree(ListMemBlock* list);
uint32_t ListMemBlockCount(const ListMemBlock* list);
uint32_t ListMemBlockCapacity(const ListMemBlock* list);
uint32_t ListMemBlockElementSize(const ListMemBlock* list);

// Inserts count elements at position (copied from source, or zero-filled when
// source is null).  0, IniErrInvalid for a bad position, IniErrNoMemory.
int32_t ListMemBlockInsert(ListMemBlock* list, int32_t position, const void* source,
                           uint32_t count);
// The slot at position, or null for an empty list or a position out of range.
void* ListMemBlockElement(const ListMemBlock* list, int32_t position);
// Copies count elements from position on into destination.  0 or IniErrInvalid.
int32_t ListMemBlockGet(const ListMemBlock* list, int32_t position, void* destination,
                        uint32_t count);
// Removes count elements from position on, copying them into destination
// first when it is given; the elements behind close the gap.  0 or IniErrInvalid.
int32_t ListMemBlockRemove(ListMemBlock* list, int32_t position, uint32_t count, void* destination);
// The position of the first element from start on (-1 means 1, 0 the last)
// that compares equal to key, or 0.
int32_t ListMemBlockFind(const ListMemBlock* list, int32_t start, const void* key,
                         ListMemBlockCompareFunction compare);
// Binary search of a sorted list: the position of an element equal to key,
// or 0.  Which of several equal elements it finds is not defined.
int32_t ListMemBlockBinaryFind(const ListMemBlock* list, const void* key,
                               ListMemBlockCompareFunction compare);
// Inserts element into a sorted list in order, before an equal element when
// there is one.  The position inserted at, IniErrNoMemory.
int32_t ListMemBlockSortedInsert(ListMemBlock* list, const void* element,
                                 ListMemBlockCompareFunction compare);
// Sorts the list; the order of equal elements is not defined.
void ListMemBlockSort(ListMemBlock* list, ListMemBlockCompareFunction compare);

// ---------------------------------------------------------------------------
// The document.

// The handle.  Callers hold a pointer and never look inside.
struct IniStructForwardReferenceTag;
typedef IniStructForwardReferenceTag IniHandle;

// One section and one entry of a document (see ini_document.h).
struct IniSection;
struct IniEntry;

// A new empty document, sorted when the flag is nonzero; null when memory
// ran out (nothing is left allocated then).
IniHandle* IniNew(int32_t sorted);
// Frees the document with everything in it; null is ignored.
void IniDispose(IniHandle* handle);

// Store the flag; the previous value is returned.
int32_t IniSetUniqueEntries(IniHandle* handle, int32_t unique);
int32_t IniSetCaseSensitive(IniHandle* handle, int32_t caseSensitive);
// Stores the flag and returns 1.
int32_t IniSetAllowEmptyValues(IniHandle* handle, int32_t allow);

// Gives the heap back what a run of sets leaves unused: the texts that sets
// gave an entry each go into the document's arena, a few large blocks, and
// every list gives up the room it grew beyond its elements.  No answer of
// the document changes, but the key and value texts of those entries move:
// a text pointer handed out before the call is no longer valid.  Running out
// of memory leaves the rest as it was.
void IniCompact(IniHandle* handle);

// Sorting.  A sorted list is searched by binary search from then on.
void IniSortAll(IniHandle* handle);
void IniSortSections(IniHandle* handle);
// 1, or 0 when there is no such section.
int32_t IniSortEntries(IniHandle* handle, const char* section);

// The eight comparators, (key, element).  The element is a slot of a list:
// an IniSection* of the section list or an IniEntry of a section's entries.
// The "to name" forms take a name as key, the others an element like the
// second.  The forms with "I" ignore case (IniCompareNoCase), the others
// compare bytes exactly.
int IniCompareSectionNames(const void* key, const void* element);
int IniCompareISectionNames(const void* key, const void* element);
int IniCompareSectionToName(const void* name, const void* element);
int IniCompareISectionToName(const void* name, const void* element);
int IniCompareEntryNames(const void* key, const void* element);
int IniCompareIEntryNames(const void* key, const void* element);
int IniCompareEntryToName(const void* name, const void* element);
int IniCompareIEntryToName(const void* name, const void* element);

// Compares after skipping leading white space, byte by byte in upper case,
// with trailing white space of the longer string ignored; -1, 0 or 1.  A null
// string is less than any other.
int IniCompareNoCase(const char* a, const char* b);

// ---------------------------------------------------------------------------
// Reading.

// The shape of a line source for IniRead: stores at most capacity characters
// of the next non-blank line into buffer, terminated by a zero byte; sets
// *endOfLine when the line is complete and *endOfInput when the source was
// exhausted before any character of a new line; sets neither when the buffer
// is full and the line goes on (the next call continues it).  *lineNumber is
// the number of the line delivered.  0 or a negative result code.
typedef int32_t (*IniInputFunction)(void* source, char* buffer, int32_t capacity,
                                    int32_t* endOfInput, int32_t* endOfLine, int32_t* lineNumber);

// Reads a document from any line source, adding to what the handle holds.
// 0 or the first negative code met; what was read before a failure stays.
int32_t IniRead(IniHandle* handle, IniInputFunction input, void* source);
// Reads a file.  0 or a result code.  Only a regular file is read: anything
// else (a directory, FIFO or device, also behind a symlink) is refused at
// once with IniErrOpenRead and one warning naming it, as a file that cannot
// be opened.
int32_t IniReadFile(IniHandle* handle, const char* path);

// 1 when an answer of IniReadFile says the file was read in part, else 0: it is
// there, a regular file that could be opened, yet not all of its lines
// reached the document because of what it holds or how it reads -- a read
// error part way (the lines before it are in the document) or an encoding
// the library does not read (none are).  Such a file must not be written
// over before what was not read is kept elsewhere.  A file that cannot be
// opened, or that is not regular, is not read in part; nor is one whose
// read ran out of memory, which says nothing about the file.
int32_t IniWasReadInPart(int32_t readResult);

// The line number of the first malformed line ever read into the handle, or -1.
int32_t IniGetFirstErrorLine(const IniHandle* handle);
// 1 when the remembered file's modification time differs from the one
// recorded at the last read or write, 0 when not, IniErrEmptyPath,
// IniErrInvalid when its status cannot be read.
int32_t IniFileChanged(const IniHandle* handle);

// The line reader over a block source.
struct LineFile;
// (source, count, bytes read, buffer) -> 0 or a negative code; 0 bytes read
// means the source is exhausted.
typedef int32_t (*LineFileReadFunction)(void* source, uint32_t count, uint32_t* bytesRead,
                                        char* buffer);
// The size of the line reader's buffer: each refill asks for this many bytes.
constexpr uint32_t k_LineFileBufferSize = 2084;
// A line reader over read and source; with no read function, source is a
// stdio stream read with LineFileReadFromFile.  Null when memory ran out.
LineFile* LineFileNew(LineFileReadFunction read, void* source);
void LineFileDispose(LineFile* lineFile);
// Reads from a stdio stream; IniErrRead when the stream is then in error.
int32_t LineFileReadFromFile(void* stream, uint32_t count, uint32_t* bytesRead, char* buffer);
// The input function of IniRead over a LineFile (the source): skips blank
// lines and reports the number of the line delivered.
int32_t IniLineFileInputFunction(void* lineFile, char* buffer, int32_t capacity,
                                 int32_t* endOfInput, int32_t* endOfLine, int32_t* lineNumber);

// ---------------------------------------------------------------------------
// Writing.

// (sink, text of one line without its line end) -> 0 or a negative code; the
// function adds the line end itself.
typedef int32_t (*IniOutputFunction)(void* sink, const char* text);

// Stores the output options: the widest entry line (-1 for no limit), the
// character behind which split values are cut (0 for none), whether files
// begin with the UTF-8 byte-order mark, and whether files are written
// through a temporary file.  Returns 1.
int32_t IniSetOutputOptions(IniHandle* handle, int32_t lineWidth, char lineBreakCharacter,
                            int32_t writeByteOrderMark, int32_t useTemporaryFile);
// Whether an entry that must be split but whose key leaves no room for a
// piece is written whole on one line, wider than the line width (1), or
// refuses the whole write with IniErrLineTooNarrow (0, the default).  The
// reader takes lines of any length.  Returns 1.
int32_t IniSetLongKeysWhole(IniHandle* handle, int32_t whole);
// Writes the document line by line.  0, the first negative answer of the
// output function, IniErrNoMemory or IniErrLineTooNarrow.
int32_t IniWrite(const IniHandle* handle, IniOutputFunction output, void* sink);
// The output function for a stdio stream: the text with each line feed
// turned into CR LF, then CR LF.  0 or IniErrWrite.
int32_t IniFileOutputFunc(void* stream, const char* text);
// Writes the document to a file, which is replaced whole, or to standard
// output for a null path.  0 or a result code.
int32_t IniWriteFile(IniHandle* handle, const char* path);

// ---------------------------------------------------------------------------
// Values.  Results: 1 found or done, 0 not found, negative codes.

int32_t IniSetStringEx(IniHandle* handle, const char* section, const char* key, const char* text,
                       int32_t quoted, int32_t escaped);
// Quoted and escaped.
int32_t IniSetString(IniHandle* handle, const char* section, const char* key, const char* text);
// Quoted, not escaped.
int32_t IniSetRawString(IniHandle* handle, const char* section, const char* key, const char* text);
int32_t IniSetInt32(IniHandle* handle, const char* section, const char* key, int32_t value);
int32_t IniSetUInt32(IniHandle* handle, const char* section, const char* key, uint32_t value);
int32_t IniSetReal(IniHandle* handle, const char* section, const char* key, double value);
int32_t IniSetBool(IniHandle* handle, const char* section, const char* key, int32_t value);

// The value in the handle's scratch buffer, valid until the next getter call
// on the handle; null when not found.  The first as stored, the second
// unescaped.
int32_t IniGetRawString(IniHandle* handle, const char* section, const char* key, const char** text);
int32_t IniGetString(IniHandle* handle, const char* section, const char* key, const char** text);
// A new heap copy, which the caller frees with free().
int32_t IniGetStringCopy(IniHandle* handle, const char* section, const char* key, char** text);
int32_t IniGetRawStringCopy(IniHandle* handle, const char* section, const char* key, char** text);
// At most size - 1 characters into buffer, always terminated (empty when not
// found).
int32_t IniGetStringBuffer(IniHandle* handle, const char* section, const char* key, char* buffer,
                           uint32_t size);
int32_t IniGetRawStringBuffer(IniHandle* handle, const char* section, const char* key, char* buffer,
                              uint32_t size);
// 1 and the value; 0 with the value untouched when the entry is missing or
// empty; IniErrNotInt32, IniErrNotUInt32, IniErrNotReal or IniErrNotBool.
int32_t IniGetInt32(IniHandle* handle, const char* section, const char* key, int32_t* value);
int32_t IniGetUInt32(IniHandle* handle, const char* section, const char* key, uint32_t* value);
int32_t IniGetReal(IniHandle* handle, const char* section, const char* key, double* value);
int32_t IniGetBool(IniHandle* handle, const char* section, const char* key, int32_t* value);

// Lookups and enumeration.  Names and values point into the document and stay
// valid until that section or entry is removed or replaced.
int32_t IniSectionExists(IniHandle* handle, const char* section);
int32_t IniEntryExists(IniHandle* handle, const char* section, const char* key);
int32_t IniGetNumSections(const IniHandle* handle);
int32_t IniGetSectionName(const IniHandle* handle, int32_t position, const char** name);
int32_t IniGetNumEntries(const IniHandle* handle, const char* section);
int32_t IniGetEntryName(const IniHandle* handle, const char* section, int32_t position,
                        const char** key);
int32_t IniGetEntryValue(const IniHandle* handle, const char* section, int32_t position,
                         const char** value);
// The line numbers recorded when reading; -1 when there is no such section or
// entry.  Sections and entries made by a set have line 0.
int32_t IniGetSectionLine(const IniHandle* handle, const char* section);
int32_t IniGetEntryLine(const IniHandle* handle, const char* section, const char* key);
// The line of the entry found by the last successful IniEntryExists or getter.
int32_t IniGetLastEntryLine(const IniHandle* handle);

// 1 after removing, 0 when there was nothing to remove.
int32_t IniRemoveSection(IniHandle* handle, const char* section);
int32_t IniRemoveEntry(IniHandle* handle, const char* section, const char* key);

// The escaped form of text as a new heap string (free it with free()), null
// when memory ran out.
char* IniEscapeString(const char* text);
// Undoes the escaping of source into destination (capacity bytes, at least
// 1), which may be source itself; the result is cut at capacity - 1
// characters and always terminated.  The number of characters stored.
uint32_t IniUnescapeString(const char* source, char* destination, uint32_t capacity);

#endif  // VKSUTILS_INI_INI_H
