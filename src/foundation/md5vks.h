// MD5 message digests (RFC 1321): init, any number of updates, final.
#ifndef VKSUTILS_FOUNDATION_MD5VKS_H
#define VKSUTILS_FOUNDATION_MD5VKS_H

#include <stddef.h>
#include <stdint.h>

class Cmd5vks {
public:
    Cmd5vks() { Init(); }

    // Starts a new digest.
    void Init();
    // Adds bytes; a null pointer with a count of 0 adds nothing.
    void Update(const void* bytes, size_t count);
    // Appends the fill bytes and the bit length and writes the 16 bytes of
    // the digest.  The object then starts a new digest.
    void Final(uint8_t digest[16]);

    // The digest of one block of bytes.
    static void Digest(const void* bytes, size_t count, uint8_t digest[16]);

private:
    void transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint64_t m_bitCount;
    uint8_t m_buffer[64];
};

#endif  // VKSUTILS_FOUNDATION_MD5VKS_H
