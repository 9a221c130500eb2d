// UuidCreate of the platform's RPC module: a fresh random GUID (RFC 4122
// version 4) from the operating system's random source.  Answers 0 when the
// GUID was filled and a non-zero status otherwise, leaving the GUID untouched.

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// The layout of the platform's GUID: Data1, Data2, Data3 in native byte
// order, then eight bytes.
struct Guid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// Status answers, in the manner of the RPC runtime: 0 is success.
constexpr int32_t k_Ok = 0;
constexpr int32_t k_InvalidArgument = 87;
constexpr int32_t k_NoRandomSource = 1783;

constexpr size_t k_GuidBytes = 16;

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
    size_t done = 0;
    while (done < count) {
        const ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    if (done == count) return true;
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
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
    guid->Data1 = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                  (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    guid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<uint16_t>((((bytes[6] & 0x0F) | 0x40) << 8) | bytes[7]);
    guid->Data4[0] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
    return k_Ok;
}
