// What came of opening a file to read it whole and of reading it: the one
// answer of the open that takes only a regular file (open_regular.h), of the
// whole-file read (whole_file.h) and of the readers that take in a text they
// read so (the INI manager's plain reader).
#ifndef VKSUTILS_FOUNDATION_OSDEP_FILE_READ_H
#define VKSUTILS_FOUNDATION_OSDEP_FILE_READ_H

enum class FileRead {
    Read,        // opened for reading (the open); read whole, its whole text taken in (the readers)
    ReadInPart,  // a reader of the text stopped at a fault of it; what came before it is held
    Missing,     // there is no file of that name (a dangling symlink included)
    NotRegular,  // a directory, FIFO, device or socket
    Failed       // the file exists but cannot be opened or read to its end
};

#endif  // VKSUTILS_FOUNDATION_OSDEP_FILE_READ_H
