// The semaphores this process has mapped, and the names it created.
#ifndef ZQRT_SRC_SEM_TABLE_H
#define ZQRT_SRC_SEM_TABLE_H

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sem_shared.h"

namespace zqrt {

// One semaphore file as this process maps it.  Kept for the life of the
// process (zqrtSemUnlinkAll drops those no handle uses), so that every task
// sees one address and no open or close maps or unmaps anything.  The fd
// stays open: it carries this process's record lock of its tag, which any
// close of a descriptor of the file would drop, so descriptors of a file
// already mapped are never closed either (spares).
struct Mapping {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    std::vector<int> spares;
    SharedSem* shared = nullptr;
    // This process's tag on the file, valid while livePid is this process's
    // id: a forked child draws a tag of its own, since record locks are not
    // inherited.  0 before the first lock take.
    std::atomic<pid_t> livePid{0};
    std::atomic<uint32_t> tag{0};
    unsigned users = 0;  // open handles; guarded by the table's lock
};

// The table's lock guards the mappings, their users, the list of created
// names and the drawing of tags.  Never destroyed, like the registries.
struct Table {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, Mapping*> mappings;
    // The file each lock's host path led to when last opened or followed.
    // A lock open takes it without looking at the name again, since every
    // lock take looks whether the name still leads to the file it took, and
    // follows the name, or refuses it, when not.  Dropped whenever the
    // mappings are.
    std::map<std::string, Mapping*, std::less<>> kept;
    std::set<std::string> created;
    unsigned long temporaries = 0;
};

Table& table();

// This process's id, read once and again in a forked child.
pid_t processId();

// The mapping of the semaphore of a host name, opened, replaced or created
// as oflag (0, O_CREAT, O_CREAT | O_EXCL) says.  The caller holds the
// table's lock.  nullptr with errno on failure: EPERM, with the reason
// recorded for zqrtSemRefusal, when a file of that name is refused.  A lock
// open (lock set) takes the file kept for the path when there is one, and
// keeps what it opens.
Mapping* openMapping(Table& t, const char* hostName, int oflag, mode_t mode, unsigned value,
                     bool lock);

// Forgets the file kept for a lock's host path, so that the next open looks
// at the name again.  The caller holds the table's lock.
void forgetKept(Table& t, const char* path);

enum class Named { Same, Elsewhere, Refused };

// Whether the host path still leads to the mapping's file: Elsewhere once
// the file was removed or another one put in its place; Refused, with a
// reason, when the file has a second name, which would make two locks one.
Named nameLeadsTo(const char* path, const Mapping& mapping, char* reason, size_t size);

}  // namespace zqrt

#endif  // ZQRT_SRC_SEM_TABLE_H
