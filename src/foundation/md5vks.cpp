// MD5 as RFC 1321 gives it.  Words are assembled from bytes little-endian
// with shifts, so the digest is the same on the big-endian board.

#include "foundation/md5vks.h"

#include <string.h>

namespace {

// The fill of the final step: one bit, then zeros up to 56 bytes modulo 64.
const uint8_t PADDING[64] = {0x80};

inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + rotateLeft(a + Fn(b, c, d) + x + t, s);
}

inline uint32_t loadLittle(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void storeLittle(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void Cmd5vks::Init() {
    m_state[0] = 0x67452301u;
    m_state[1] = 0xefcdab89u;
    m_state[2] = 0x98badcfeu;
    m_state[3] = 0x10325476u;
    m_bitCount = 0;
}

void Cmd5vks::Update(const void* bytes, size_t count) {
    if (count == 0) return;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    size_t used = static_cast<size_t>((m_bitCount >> 3) & 63);
    m_bitCount += static_cast<uint64_t>(count) << 3;
    const size_t room = 64 - used;
    size_t i = 0;
    if (count >= room) {
        memcpy(m_buffer + used, input, room);
        transform(m_buffer);
        for (i = room; count - i >= 64; i += 64) transform(input + i);
        used = 0;
    }
    memcpy(m_buffer + used, input + i, count - i);
}

void Cmd5vks::Final(uint8_t digest[16]) {
    uint8_t length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<uint8_t>(m_bitCount >> (8 * k));
    const size_t used = static_cast<size_t>((m_bitCount >> 3) & 63);
    const size_t fill = used < 56 ? 56 - used : 120 - used;
    Update(PADDING, fill);
    Update(length, 8);
    for (int k = 0; k < 4; ++k) storeLittle(digest + 4 * k, m_state[k]);
    Init();
}

void Cmd5vks::Digest(const void* bytes, size_t count, uint8_t digest[16]) {
    Cmd5vks md5;
    md5.Update(bytes, count);
    md5.Final(digest);
}

void Cmd5vks::transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k) x[k] = loadLittle(block + 4 * k);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    step<F>(a, b, c, d, x[0], 7, 0xd76aa478u);
    step<F>(d, a, b, c, x[1], 12, 0xe8c7b756u);
    step<F>(c, d, a, b, x[2], 17, 0x242070dbu);
    step<F>(b, c, d, a, x[3], 22, 0xc1bdceeeu);
    step<F>(a, b, c, d, x[4], 7, 0xf57c0fafu);
    step<F>(d, a, b, c, x[5], 12, 0x4787c62au);
    step<F>(c, d, a, b, x[6], 17, 0xa8304613u);
    step<F>(b, c, d, a, x[7], 22, 0xfd469501u);
    step<F>(a, b, c, d, x[8], 7, 0x698098d8u);
    step<F>(d, a, b, c, x[9], 12, 0x8b44f7afu);
    step<F>(c, d, a, b, x[10], 17, 0xffff5bb1u);
    step<F>(b, c, d, a, x[11], 22, 0x895cd7beu);
    step<F>(a, b, c, d, x[12], 7, 0x6b901122u);
    step<F>(d, a, b, c, x[13], 12, 0xfd987193u);
    step<F>(c, d, a, b, x[14], 17, 0xa679438eu);
    step<F>(b, c, d, a, x[15], 22, 0x49b40821u);

    step<G>(a, b, c, d, x[1], 5, 0xf61e2562u);
    step<G>(d, a, b, c, x[6], 9, 0xc040b340u);
    step<G>(c, d, a, b, x[11], 14, 0x265e5a51u);
    step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aau);
    step<G>(a, b, c, d, x[5], 5, 0xd62f105du);
    step<G>(d, a, b, c, x[10], 9, 0x02441453u);
    step<G>(c, d, a, b, x[15], 14, 0xd8a1e681u);
    step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8u);
    step<G>(a, b, c, d, x[9], 5, 0x21e1cde6u);
    step<G>(d, a, b, c, x[14], 9, 0xc33707d6u);
    step<G>(c, d, a, b, x[3], 14, 0xf4d50d87u);
    step<G>(b, c, d, a, x[8], 20, 0x455a14edu);
    step<G>(a, b, c, d, x[13], 5, 0xa9e3e905u);
    step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8u);
    step<G>(c, d, a, b, x[7], 14, 0x676f02d9u);
    step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8au);

    step<H>(a, b, c, d, x[5], 4, 0xfffa3942u);
    step<H>(d, a, b, c, x[8], 11, 0x8771f681u);
    step<H>(c, d, a, b, x[11], 16, 0x6d9d6122u);
    step<H>(b, c, d, a, x[14], 23, 0xfde5380cu);
    step<H>(a, b, c, d, x[1], 4, 0xa4beea44u);
    step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9u);
    step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60u);
    step<H>(b, c, d, a, x[10], 23, 0xbebfbc70u);
    step<H>(a, b, c, d, x[13], 4, 0x289b7ec6u);
    step<H>(d, a, b, c, x[0], 11, 0xeaa127fau);
    step<H>(c, d, a, b, x[3], 16, 0xd4ef3085u);
    step<H>(b, c, d, a, x[6], 23, 0x04881d05u);
    step<H>(a, b, c, d, x[9], 4, 0xd9d4d039u);
    step<H>(d, a, b, c, x[12], 11, 0xe6db99e5u);
    step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8u);
    step<H>(b, c, d, a, x[2], 23, 0xc4ac5665u);

    step<I>(a, b, c, d, x[0], 6, 0xf4292244u);
    step<I>(d, a, b, c, x[7], 10, 0x432aff97u);
    step<I>(c, d, a, b, x[14], 15, 0xab9423a7u);
    step<I>(b, c, d, a, x[5], 21, 0xfc93a039u);
    step<I>(a, b, c, d, x[12], 6, 0x655b59c3u);
    step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92u);
    step<I>(c, d, a, b, x[10], 15, 0xffeff47du);
    step<I>(b, c, d, a, x[1], 21, 0x85845dd1u);
    step<I>(a, b, c, d, x[8], 6, 0x6fa87e4fu);
    step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0u);
    step<I>(c, d, a, b, x[6], 15, 0xa3014314u);
    step<I>(b, c, d, a, x[13], 21, 0x4e0811a1u);
    step<I>(a, b, c, d, x[4], 6, 0xf7537e82u);
    step<I>(d, a, b, c, x[11], 10, 0xbd3af235u);
    step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bbu);
    step<I>(b, c, d, a, x[9], 21, 0xeb86d391u);

    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}
