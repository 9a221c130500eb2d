// Files put where a named lock lives before anybody opens it, as any local
// user can, and tags offered to lock takes, so that two processes draw the
// same one.  For the tests of the stand-in's semaphores and of the calls
// that lock the settings files.
#ifndef VKS_TESTS_SUPPORT_LOCK_FILES_H
#define VKS_TESTS_SUPPORT_LOCK_FILES_H

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vks_test {

// A user who is neither the test's, nor root, nor anybody else known.
constexpr uid_t k_Stranger = 4242;

// The host file of a lock name under the current root.
std::string lockFilePath(const char* lockName);

// The bytes of a fresh semaphore of this system with the count 1, made and
// read under the current root, and of one of the layout before, held.
std::string semaphoreBytes();
std::string oldLayoutBytes();

// Writes a file whole with exactly the given mode.
void writeFileWithMode(const std::string& path, const std::string& bytes, mode_t mode);

// Something under a lock's name that no opener may take for a lock.
struct PlantedLockFile {
    const char* what;
    bool needsRoot;     // the test makes another user's file
    bool needsNonRoot;  // root may open any file
    std::function<void(const std::string& path)> plant;
    const char* refusal;  // what the refusal says of it, after "<path>: "
};

// Every kind, made under the current root (the semaphores some of them
// point at too).  remove undoes what plant made.
std::vector<PlantedLockFile> plantedLockFiles();
void removePlanted(const std::string& path);

// Offers the given tags, in turn and then again, to every lock take's draw
// of this process and of the children it forks from now on, until the
// object goes.
class OfferedTags {
public:
    explicit OfferedTags(std::vector<uint32_t> tags);
    ~OfferedTags();
    OfferedTags(const OfferedTags&) = delete;
    OfferedTags& operator=(const OfferedTags&) = delete;
};

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_LOCK_FILES_H
