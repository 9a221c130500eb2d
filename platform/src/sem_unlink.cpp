// Removing semaphores by name: those this process created, and every one of
// the current root, whoever made it.

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>
#include <sys/mman.h>

#include <new>
#include <set>
#include <string>

#include "sem_paths.h"
#include "sem_table.h"
#include "zqrt/zqrt_named_sem.h"

using namespace zqrt;

namespace {

// Unlinks a name of the semaphore directory; 0, or the errno of a failure
// other than the name being gone already.
int unlinkEntry(const char* name) {
    const std::string path = std::string(k_semDirectory) + "/" + name;
    return unlink(path.c_str()) != 0 && errno != ENOENT ? errno : 0;
}

int answer(int firstError) {
    if (firstError == 0) return 0;
    errno = firstError;
    return -1;
}

}  // namespace

extern "C" int zqrtSemUnlinkAll(void) {
    Table& t = table();
    std::set<std::string> names;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        names.swap(t.created);
        t.kept.clear();
        for (auto it = t.mappings.begin(); it != t.mappings.end();) {
            Mapping* mapping = it->second;
            if (mapping->users != 0) {
                ++it;
                continue;
            }
            munmap(mapping->shared, sizeof(SharedSem));
            close(mapping->fd);
            for (int spare : mapping->spares) close(spare);
            delete mapping;
            it = t.mappings.erase(it);
        }
    }
    int firstError = 0;
    for (const std::string& name : names) {
        const int error = unlinkEntry(name.c_str() + 1);
        if (firstError == 0) firstError = error;
    }
    return answer(firstError);
}

extern "C" int zqrtSemUnlinkRoot(void) {
    char hostName[ZQRT_SEM_NAME_MAX];
    if (zqrtSemName("", hostName, sizeof hostName) != 0) return -1;
    // The semaphores, and the files of creations cut short (".zqrt-...").
    char prefix[k_rootPrefixLength + 2] = ".";
    memcpy(prefix + 1, hostName + 1, k_rootPrefixLength);
    prefix[k_rootPrefixLength + 1] = '\0';
    DIR* directory = opendir(k_semDirectory);
    if (directory == nullptr) return -1;
    int firstError = 0;
    while (const struct dirent* entry = readdir(directory)) {
        if (strncmp(entry->d_name, prefix + 1, k_rootPrefixLength) != 0 &&
            strncmp(entry->d_name, prefix, k_rootPrefixLength + 1) != 0) {
            continue;
        }
        int error = ENOMEM;
        try {
            error = unlinkEntry(entry->d_name);
        } catch (const std::bad_alloc&) {
        }
        if (firstError == 0) firstError = error;
    }
    closedir(directory);
    return answer(firstError);
}
