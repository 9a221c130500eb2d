// Who gets the files the module writes.
//
// The store runs as a service user who owns the system directory and its
// files; root may run the same calls (an operator's tool, a start script).
// A file root writes is root's unless it says otherwise, and one root's mode
// bits then keep from the service user (a jar of 0644 that root replaced is
// no longer the service's to write): one save by root would lock the service
// out of its own settings.  So whatever root writes is given away before it
// takes its name: a file that replaces another gets the owner and group of
// the one it replaces, a new file in a directory of another user gets that
// directory's owner and group, as if that user had made it.  Nobody but root
// can give a file away, and an ordinary user's files are its own already, so
// for anybody else nothing is done.
#ifndef VKSUTILS_FOUNDATION_OSDEP_FILE_OWNER_H
#define VKSUTILS_FOUNDATION_OSDEP_FILE_OWNER_H

#include <sys/stat.h>
#include <sys/types.h>

struct FileOwner {
    bool known = false;  // false: the file stays its creator's
    uid_t user = 0;
    gid_t group = 0;
};

// The owner and group of the file that status describes.
FileOwner ownerOf(const struct stat& status);

// Who a new file at path (a path of the board) should belong to: the owner
// and group of its directory when that is a user other than root; unknown
// otherwise, and when the directory cannot be looked at.
FileOwner ownerOfNewFile(const char* path);

// When the caller is root, gives the file open as fd to owner.  True when
// that is done or nothing is to be done; false when root could not give it
// away (a file system that keeps owners of its own, a root without its
// rights over a network file system): the file must not take its name then.
bool giveFileTo(int fd, const FileOwner& owner);

#endif  // VKSUTILS_FOUNDATION_OSDEP_FILE_OWNER_H
