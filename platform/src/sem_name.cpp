// The host name of a named semaphore.  The module's lock names are often
// paths; POSIX wants one leading slash and a short name.  The host name is
//
//     "/zqrt-" <root and architecture: 8 hex> "-" <the whole name: 16 hex>
//     "-" <the name's last characters, mapped to safe ones>
//
// so that each root and architecture has its own semaphores, distinct names
// stay distinct (by the hash of the whole name) however they are mapped or
// cut, and a listing of /dev/shm still says whose lock it is.

#include <errno.h>
#include <string.h>

#include <string>

#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

constexpr size_t k_tailLength = 40;

// FNV-1a, the same on every host, so that a name does not depend on who
// computes it.
constexpr uint64_t k_hashStart = 0xcbf29ce484222325u;

// Goes on hashing from hash over length bytes of text.
uint64_t hash64(uint64_t hash, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// What makes a semaphore's memory layout: the machine, its byte order, its
// pointer size and the layout of the semaphore's file.
std::string architecture() {
#if defined(__x86_64__)
    std::string machine = "x86_64";
#elif defined(__i386__)
    std::string machine = "i386";
#elif defined(__powerpc64__)
    std::string machine = "ppc64";
#elif defined(__powerpc__)
    std::string machine = "ppc";
#elif defined(__aarch64__)
    std::string machine = "aarch64";
#elif defined(__arm__)
    std::string machine = "arm";
#else
    std::string machine = "other";
#endif
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    machine += "-be";
#else
    machine += "-le";
#endif
    machine += "-" + std::to_string(sizeof(void*)) + "-zqs2";
    return machine;
}

// The hash of the architecture and the zero byte that ends it, from which
// every root's hash goes on: the architecture never changes, the root may.
uint64_t architectureHash() {
    static const uint64_t s_hash = [] {
        const std::string machine = architecture();
        return hash64(k_hashStart, machine.c_str(), machine.size() + 1);
    }();
    return s_hash;
}

bool isSafe(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

constexpr char k_prefix[] = "/zqrt-";

// Puts the digits lowercase hex digits of value, leading zeros included,
// and answers the place behind them.
char* putHex(char* at, uint64_t value, int digits) {
    static const char k_digits[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = k_digits[value & 0xF];
        value >>= 4;
    }
    return at + digits;
}

char* putText(char* at, const char* text, size_t length) {
    memcpy(at, text, length);
    return at + length;
}

}  // namespace

extern "C" int zqrtSemName(const char* name, char* out, size_t size) {
    if (name == nullptr || out == nullptr) {
        errno = EINVAL;
        return -1;
    }
    try {
        const char* root = zqrtRoot();
        const uint64_t place = hash64(architectureHash(), root, strlen(root));
        const size_t length = strlen(name);
        const size_t tailLength = length > k_tailLength ? k_tailLength : length;
        char tail[k_tailLength + 1];
        for (size_t i = 0; i < tailLength; ++i) {
            const char c = name[length - tailLength + i];
            tail[i] = isSafe(static_cast<unsigned char>(c)) ? c : '_';
        }
        tail[tailLength] = '\0';
        // "/zqrt-" <8 hex> "-" <16 hex> "-" <tail>, put together by hand:
        // every lock open asks, and formatting costs more than the name.
        char made[ZQRT_SEM_NAME_MAX];
        char* at = made;
        at = putText(at, k_prefix, sizeof k_prefix - 1);
        at = putHex(at, static_cast<uint32_t>(place), 8);
        *at++ = '-';
        at = putHex(at, hash64(k_hashStart, name, length), 16);
        *at++ = '-';
        at = putText(at, tail, tailLength);
        const size_t madeLength = static_cast<size_t>(at - made);
        if (madeLength >= size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memcpy(out, made, madeLength);
        out[madeLength] = '\0';
        return 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}
