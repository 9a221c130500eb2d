#include "foundation/osdep/binary_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path_system_text.h"
#include "zqrt/zqrt_fs.h"

namespace zq {
namespace vyn {
namespace osdep {

namespace {

// The mode bits and the open flags they stand for, tested in this order and
// or-ed together.
struct ModeFlag {
    uint32_t mode;
    int flag;
};

const ModeFlag k_Modes[] = {
    {BinaryFile::ReadWrite, O_RDWR}, {BinaryFile::Read, O_RDONLY},  {BinaryFile::Write, O_WRONLY},
    {BinaryFile::Truncate, O_TRUNC}, {BinaryFile::Create, O_CREAT},
};

constexpr mode_t k_CreatedFileMode = 0666;
constexpr uint32_t k_MostBytesPerCall = INT32_MAX;

int openFlags(uint32_t mode) {
    int flags = 0;
    for (const ModeFlag& m : k_Modes) {
        if (mode & m.mode) flags |= m.flag;
    }
    return flags;
}

[[noreturn]] void raiseErrno(int number) {
    errno = number;
    throw PosixError();
}

}  // namespace

BinaryFile::BinaryFile(const WideString& path, uint32_t mode) : m_descriptor(-1) {
    const int flags = openFlags(mode);
    NarrowString text;
    if (!path_detail::toSystemText(path, text)) raiseErrno(EINVAL);
    m_descriptor = zqrtOpen(text.c_str(), flags, k_CreatedFileMode);
    if (m_descriptor == -1) throw PosixError();
}

BinaryFile::~BinaryFile() {
    if (m_descriptor != -1) zqrtClose(m_descriptor);
}

int32_t BinaryFile::read(void* buffer, uint32_t count) {
    if (count > k_MostBytesPerCall) count = k_MostBytesPerCall;
    return static_cast<int32_t>(zqrtRead(m_descriptor, buffer, count));
}

int32_t BinaryFile::write(const void* buffer, uint32_t count) {
    if (count > k_MostBytesPerCall) count = k_MostBytesPerCall;
    return static_cast<int32_t>(zqrtWrite(m_descriptor, buffer, count));
}

int64_t BinaryFile::seek(int64_t offset, int32_t origin) {
    return zqrtLseek(m_descriptor, static_cast<off_t>(offset), origin);
}

// The board flushes a file with the FIOSYNC request; on this host that is
// fsync.
void BinaryFile::sync() {
    if (zqrtFsync(m_descriptor) < 0) throw PosixError();
}

// A non-empty file that must grow gets its new last byte written; an empty
// file, a file at least that long and a file whose size cannot be found go
// through ftruncate.  The position is restored before a failure is raised,
// and errno is kept across that restoring seek so that the failure reports
// the call that failed.
void BinaryFile::setSize(int64_t length) {
    const off_t position = zqrtLseek(m_descriptor, 0, SEEK_CUR);
    const off_t size = zqrtLseek(m_descriptor, 0, SEEK_END);
    int64_t result;
    if (size > 0 && size < length) {
        const off_t last = static_cast<off_t>(length - 1);
        result = zqrtLseek(m_descriptor, last, SEEK_SET);
        if (result == last) {
            const unsigned char zero = 0;
            result = zqrtWrite(m_descriptor, &zero, 1);
        }
    } else {
        result = zqrtFtruncate(m_descriptor, static_cast<off_t>(length));
    }
    const int error = errno;
    zqrtLseek(m_descriptor, position, SEEK_SET);
    if (result < 0) raiseErrno(error);
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
