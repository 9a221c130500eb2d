// The working directory of the calling task, as a path of the board.

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "foundation/osdep/path_system_text.h"
#include "zqrt/zqrt_fs.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path {

namespace {

// The board reads its working directory into a buffer of this many bytes,
// terminator included.
constexpr size_t k_WorkingDirectoryBuffer = 1024;

[[noreturn]] void raiseErrno(int number) {
    errno = number;
    throw PosixError();
}

}  // namespace

// The platform answers the working directory as the board names it (without
// the root of the board's disk), which may be shorter than the host's path:
// so the host's path is read into a buffer large enough for any host path,
// and it is the board's name that must fit the board's buffer.  A longer
// one is a failure (ERANGE, as the board's getcwd reports it), never a cut
// path.
//
// A working directory outside the root has no name on the board, and the
// platform hands such a one back as the host's path.  It is recognised by
// naming something else than "." when taken as a board path, and refused,
// so that no host path is ever answered.
WideString currentDirectory() {
    char buffer[ZQRT_HOST_PATH_MAX];
    if (zqrtGetcwd(buffer, sizeof buffer) == nullptr) throw PosixError();
    if (strlen(buffer) >= k_WorkingDirectoryBuffer) raiseErrno(ERANGE);
    struct stat named;
    struct stat here;
    if (zqrtStat(buffer, &named) != 0 || zqrtStat(".", &here) != 0 || named.st_dev != here.st_dev ||
        named.st_ino != here.st_ino) {
        raiseErrno(ENOENT);
    }
    return WideString(static_cast<const char*>(buffer));
}

WideString changeDirectory(const WideString& path) {
    WideString previous = currentDirectory();
    const WideString target = isAbsolute(path) ? path : join(previous, path);
    if (!isDirectory(target)) raiseErrno(ENOENT);
    const NarrowString text = path_detail::systemText(target);
    if (zqrtChdir(text.c_str()) != 0) throw PosixError();
    return previous;
}

WideString absolute(const WideString& path) {
    if (path.size() == 1 && path[0] == u'.') return currentDirectory();
    if (isAbsolute(path)) return path;
    return join(currentDirectory(), path);
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
