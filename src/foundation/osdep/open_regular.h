// Opening a file that is to be read whole.
//
// Only a regular file is ever read.  A FIFO would hold the open, and then
// every read, for as long as nobody writes into it, and a device such as
// /dev/zero never ends: either would stop the caller for good or fill its
// heap.  So the open does not wait (O_NONBLOCK, which changes nothing for the
// reads of a regular file) and takes no controlling terminal, and the kind of
// file is taken from the opened descriptor, not from the name: a symlink to
// a device, or a file swapped for a FIFO between a look and the open, is
// seen for what it is.
#ifndef VKSUTILS_FOUNDATION_OSDEP_OPEN_REGULAR_H
#define VKSUTILS_FOUNDATION_OSDEP_OPEN_REGULAR_H

#include <stddef.h>
#include <sys/stat.h>

#include "foundation/osdep/file_read.h"

// Opens path (a path of the board) for reading.  Read: *fd is open for
// reading and *status describes the file.  Otherwise Missing, NotRegular (one
// warning names the file) or Failed (it cannot be opened, or what was opened
// cannot be told), never ReadInPart; *fd is -1 and nothing stays open.
FileRead openRegularFile(const char* path, int* fd, struct stat* status);

// The same without the warning, for the reader of the trace word, whose
// warning would ask for the trace word it is reading.
FileRead openRegularFileQuietly(const char* path, int* fd, struct stat* status);

// Reads the start of the regular file at path (a board path), quietly: up
// to capacity bytes into buffer, going on after short or interrupted
// reads.  Answers the number of bytes read, or -1 when path names no
// regular file or it cannot be opened; a read that fails half way ends the
// text there.
long readRegularFileStart(const char* path, char* buffer, size_t capacity);

#endif  // VKSUTILS_FOUNDATION_OSDEP_OPEN_REGULAR_H
