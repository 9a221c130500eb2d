// UuidCreate of the platform's RPC module: a fresh random GUID (RFC 4122
// version 4) from the operating system's random source.  Answers 0 when the
// GUID was filled and a failure code (negative, as FAILED tests it)
// otherwise, leaving the GUID untouched.
//
// The two system calls of the random source go through a table that tests
// may change, as the platform's file calls do, so that a missing random
// source can be shown without taking it from the machine:
//     int zqrpcsSetSyscall(const char* name, void (*function)(void));
// replaces "getrandom" (ssize_t (*)(void*, size_t, unsigned)) or "open"
// (int (*)(const char*, int)); a null function restores the host's.  It
// answers 0, or -1 for an unknown name.

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>

namespace {

// The layout of the platform's GUID: Data1, Data2, Data3 in native byte
// order, then eight bytes.
struct Guid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

constexpr int32_t k_Ok = 0;
// A null GUID pointer: the invalid-argument failure (status 87).
constexpr int32_t k_InvalidArgument = static_cast<int32_t>(0x80070057u);
// Neither getrandom nor /dev/urandom gave the bytes: the failure of status
// 1783.
constexpr int32_t k_NoRandomSource = static_cast<int32_t>(0x800706F7u);

constexpr size_t k_GuidBytes = 16;

typedef ssize_t (*GetrandomCall)(void*, size_t, unsigned);
typedef int (*OpenCall)(const char*, int);

ssize_t hostGetrandom(void* buffer, size_t count, unsigned flags) {
    return getrandom(buffer, count, flags);
}
int hostOpen(const char* path, int flags) { return open(path, flags); }

std::atomic<GetrandomCall> s_getrandom{hostGetrandom};
std::atomic<OpenCall> s_open{hostOpen};

bool readAll(int fd, uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// getrandom first; /dev/urandom where the kernel lacks it.
bool randomBytes(uint8_t* bytes, size_t count) {
    const GetrandomCall fill = s_getrandom.load();
    size_t done = 0;
    while (done < count) {
        const ssize_t got = fill(bytes + done, count - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    if (done == count) return true;
    const int fd = s_open.load()("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool filled = readAll(fd, bytes + done, count - done);
    close(fd);
    return filled;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t UuidCreate(Guid* guid) {
    if (guid == nullptr) return k_InvalidArgument;
    uint8_t bytes[k_GuidBytes];
    if (!randomBytes(bytes, sizeof(bytes))) return k_NoRandomSource;
    // The fields are built from the bytes by shifts, so the value does not
    // depend on the host's byte order.  The version sits in the top four bits
    // of Data3 and the variant (binary 10) in the top two bits of Data4[0].
    guid->Data1 = (static_cast<uint32_t>(bytes[0]) << 24) |
                  (static_cast<uint32_t>(bytes[1]) << 16) | (static_cast<uint32_t>(bytes[2]) << 8) |
                  bytes[3];
    guid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<uint16_t>((((bytes[6] & 0x0F) | 0x40) << 8) | bytes[7]);
    guid->Data4[0] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
    return k_Ok;
}

extern "C" __attribute__((visibility("default"))) int zqrpcsSetSyscall(const char* name,
                                                                       void (*function)(void)) {
    if (name == nullptr) return -1;
    if (strcmp(name, "getrandom") == 0) {
        s_getrandom.store(function != nullptr ? reinterpret_cast<GetrandomCall>(function)
                                              : hostGetrandom);
        return 0;
    }
    if (strcmp(name, "open") == 0) {
        s_open.store(function != nullptr ? reinterpret_cast<OpenCall>(function) : hostOpen);
        return 0;
    }
    return -1;
}
