/*
 * Builds files that a lock's opener has to refuse, and steers the tags that lock takes draw. The
 * valid bytes come from a model semaphore made through the semaphore library itself, and many
 * specimens are those bytes changed in one respect, such as length, first word, mode or owner.
 * Each table entry holds a closure that plants its specimen at a path given later, along with the
 * refusal text that belongs to it. A setup step that fails throws std::runtime_error.
 */
#include "support/lock_files.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zqrt/zqrt_named_sem.h"

namespace vks_test {

namespace {

// The semaphore that links and copies point at.
constexpr char k_Model[] = "model semaphore";

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void check(bool done, const std::string& what) {
    if (!done) throw std::runtime_error(what + ": " + strerror(errno));
}

std::string modelPath() {
    // O_CREAT makes the first call create the semaphore with count 1; closing it leaves the file
    // in place for later links and copies.
    zqrt_sem_t* model = zqrtSemOpen(k_Model, O_CREAT, 0600, 1);
    check(model != nullptr, "the model semaphore");
    zqrtSemClose(model);
    return lockFilePath(k_Model);
}

void plantSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    check(fd >= 0, "socket");
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes the terminating zero as well.
    check(path.size() < sizeof address.sun_path, "socket path");
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
    // Closing the descriptor does not remove the bound name, so the socket file stays behind as
    // the specimen.
    close(fd);
    check(bound, "bind " + path);
}

void plantOwnedBy(const std::string& path, const std::string& bytes, uid_t owner) {
    writeFileWithMode(path, bytes, 0600);
    // A group of -1 leaves the group unchanged. Giving a file to another user takes root, hence
    // needsRoot on the entries that come through here.
    check(chown(path.c_str(), owner, static_cast<gid_t>(-1)) == 0, "chown " + path);
}

std::vector<uint32_t> s_offered;
std::atomic<size_t> s_nextOffer{0};

// The remainder wraps the count round: with three tags the draws use indexes 0, 1, 2, 0 and so on.
// A forked child has its own copy of the counter, so parent and child go on from the same position
// and draw equal tags.
uint32_t nextOfferedTag() { return s_offered[s_nextOffer.fetch_add(1) % s_offered.size()]; }

}  // namespace

std::string lockFilePath(const char* lockName) {
    char path[ZQRT_SEM_PATH_MAX];
    check(zqrtSemHostPath(lockName, path, sizeof path) == 0, "lock path");
    return path;
}

std::string semaphoreBytes() { return readWhole(modelPath()); }

std::string oldLayoutBytes() {
    // The magic "ZQS1", a word recording process 1234 as the holder, no
    // waiters; in the host's byte order, as the file is mapped.
    const uint32_t words[3] = {0x5A515331u, 0x80000000u | 1234u, 0};
    // The holder word is 0x800004D2, the top bit together with 1234. On a little-endian host the
    // magic lies in the file as the bytes "1SQZ".
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

void writeFileWithMode(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0, "create " + path);
    const bool written = write(fd, bytes.data(), bytes.size()) ==
                         static_cast<ssize_t>(bytes.size());
    // The mode is set after the write because open's mode is trimmed by the umask and ignored for
    // a file that already exists. It also lets a file of mode 0 be filled through the descriptor
    // opened before.
    const bool moded = fchmod(fd, mode) == 0;
    close(fd);
    check(written && moded, "write " + path);
}

std::vector<PlantedLockFile> plantedLockFiles() {
    // The model is read once here and captured by value, so the closures do not depend on these
    // locals. It is 12 bytes long, which is why 52 more make the 64-byte specimen.
    const std::string model = semaphoreBytes();
    const std::string linked = modelPath();
    std::string otherLayout = model;
    // Only the first word changes and the length stays 12, so the size alone cannot give this file
    // away.
    otherLayout.replace(0, 4, "ZZZZ");
    auto bytes = [](std::string content, mode_t mode) {
        return [content, mode](const std::string& path) { writeFileWithMode(path, content, mode); };
    };
    return {
        {"a directory", false, false,
         [](const std::string& path) { check(mkdir(path.c_str(), 0700) == 0, "mkdir"); },
         "a directory"},
        {"a symbolic link to a semaphore", false, false,
         [linked](const std::string& path) {
             check(symlink(linked.c_str(), path.c_str()) == 0, "symlink");
         },
         "a symbolic link"},
        {"a dangling symbolic link", false, false,
         [](const std::string& path) {
             check(symlink("/nonexistent/lock", path.c_str()) == 0, "symlink");
         },
         "a symbolic link"},
        {"a FIFO", false, false,
         [](const std::string& path) { check(mkfifo(path.c_str(), 0600) == 0, "mkfifo"); },
         "not a regular file"},
        {"a socket", false, false, plantSocket, "not a regular file"},
        {"an empty file", false, false, bytes("", 0600), "0 bytes long"},
        {"4 bytes", false, false, bytes(model.substr(0, 4), 0600), "4 bytes long"},
        {"64 bytes", false, false, bytes(model + std::string(52, 'x'), 0600), "64 bytes long"},
        {"12 bytes of another layout", false, false, bytes(otherLayout, 0600),
         "not a semaphore of this system"},
        {"a second name of a semaphore", false, false,
         [linked](const std::string& path) {
             // A hard link raises the model's own link count to 2, so the model file counts as
             // having two names too until the planted one is removed.
             check(link(linked.c_str(), path.c_str()) == 0, "link");
         },
         "a file with 2 names"},
        {"a semaphore open to the group", false, false, bytes(model, 0640),
         "open to other users (mode 0640)"},
        {"a semaphore open to everybody", false, false, bytes(model, 0666),
         "open to other users (mode 0666)"},
        {"a semaphore not open to this user", false, true, bytes(model, 0), "owned by uid"},
        {"another user's semaphore, count 0, nobody recorded", true, false,
         [model](const std::string& path) {
             std::string taken = model;
             // Bytes 4 to 7 are the second word; zeroing them leaves the first word and the length
             // valid.
             memset(&taken[4], 0, 4);
             plantOwnedBy(path, taken, k_Stranger);
         },
         "owned by uid 4242, who is neither"},
        {"another user's semaphore of the layout before", true, false,
         [](const std::string& path) { plantOwnedBy(path, oldLayoutBytes(), k_Stranger); },
         "owned by uid 4242, who is neither"},
    };
}

void removePlanted(const std::string& path) {
    std::error_code ignored;
    // remove_all deletes a symbolic link itself and not its target, so the model survives. The
    // error code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(path, ignored);
}

OfferedTags::OfferedTags(std::vector<uint32_t> tags) {
    // The tags and the counter are in place before the source is installed, so no draw sees an
    // older list. The list must not be empty, since the draw divides by its size.
    s_offered = std::move(tags);
    s_nextOffer = 0;
    zqrtSemSetTagSource(nextOfferedTag);
}

OfferedTags::~OfferedTags() { zqrtSemSetTagSource(nullptr); }

}  // namespace vks_test
