// One open file, by its descriptor, with an open-mode vocabulary of its own.
//
// The file is open from construction to destruction: a construction that
// fails raises PosixError and leaves no object.  read, write and seek answer
// what the system answers (-1 on failure, errno set) and never raise; sync
// and setSize raise PosixError when the system refuses.  One task uses one
// object at a time.
#ifndef VKSUTILS_FOUNDATION_OSDEP_BINARY_FILE_H
#define VKSUTILS_FOUNDATION_OSDEP_BINARY_FILE_H

#include <stdint.h>

#include "foundation/string_base.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace osdep {

class BinaryFile {
public:
    // Mode bits, or-ed together; other bits are ignored.  Reading and
    // writing one file takes ReadWrite: Read | Write gives the flags of the
    // two, read-only or-ed with write-only, which is write-only.
    enum Mode : uint32_t {
        Read = 1,       // O_RDONLY
        Write = 2,      // O_WRONLY
        ReadWrite = 4,  // O_RDWR
        Truncate = 8,   // O_TRUNC
        Create = 16,    // O_CREAT
    };

    // Opens the file.  A file it creates gets the permission bits 0666 less
    // the process's umask (0644 under the usual umask), as the files the
    // module writes through stdio do.  A failing open raises PosixError for
    // errno; a path holding a zero unit, which the system would take for a
    // shorter one, raises PosixError with EINVAL.
    BinaryFile(const WideString& path, uint32_t mode);
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // The bytes read (at most 0x7FFFFFFF in one call), 0 at the end of the
    // file, -1 on error.
    int32_t read(void* buffer, uint32_t count);
    // The bytes written (at most 0x7FFFFFFF in one call), or -1.
    int32_t write(const void* buffer, uint32_t count);
    // The new position, or -1.  origin is SEEK_SET, SEEK_CUR or SEEK_END.
    int64_t seek(int64_t offset, int32_t origin);

    // Flushes the file's data to stable storage.
    void sync();

    // Makes the file length bytes long and leaves the position where it was.
    // A non-empty file shorter than that grows by one zero byte written at
    // length - 1 (the bytes between read as zero); any other file is cut or
    // extended by ftruncate.
    void setSize(int64_t length);

private:
    int32_t m_descriptor;  // -1 while no file is open
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_BINARY_FILE_H
