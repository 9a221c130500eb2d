// The stand-in RPC module's random source, taken away through the module's
// own table of system calls (zqrpcsSetSyscall): getrandom that the kernel
// lacks, and a /dev/urandom that cannot be opened.
#ifndef VKS_TESTS_API_RPC_RANDOM_SOURCE_H
#define VKS_TESTS_API_RPC_RANDOM_SOURCE_H

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "vksutils/vkstypes.h"

namespace vks_test {

typedef int (*RpcSetSyscall)(const char* name, void (*function)(void));

// What the module answers for a null GUID, and without a random source.
constexpr HRESULT k_RpcInvalidArgument = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT k_RpcNoRandomSource = static_cast<HRESULT>(0x800706F7u);

inline ssize_t getrandomMissing(void*, size_t, unsigned) {
    errno = ENOSYS;
    return -1;
}

inline int urandomMissing(const char*, int) {
    errno = ENOENT;
    return -1;
}

// Which parts of the random source are there.
struct RandomSource {
    bool getrandom;
    bool urandom;
};

// Installs the source in the module (found as setSyscall), until the object
// goes.
class ScopedRandomSource {
public:
    ScopedRandomSource(RpcSetSyscall setSyscall, RandomSource source) : m_set(setSyscall) {
        m_set("getrandom",
              source.getrandom ? nullptr : reinterpret_cast<void (*)(void)>(getrandomMissing));
        m_set("open", source.urandom ? nullptr : reinterpret_cast<void (*)(void)>(urandomMissing));
    }
    ~ScopedRandomSource() {
        m_set("getrandom", nullptr);
        m_set("open", nullptr);
    }
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    RpcSetSyscall m_set;
};

}  // namespace vks_test

#endif  // VKS_TESTS_API_RPC_RANDOM_SOURCE_H
