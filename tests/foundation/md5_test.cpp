// MD5: the test suite of RFC 1321, the same digests however the input is cut
// into updates, and, where OpenSSL is built for the target, agreement with
// its MD5 on random data of many lengths.

#include "foundation/md5vks.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#if defined(VKS_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif

namespace {

std::string hex(const uint8_t digest[16]) {
    char text[33];
    for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

std::string md5(const std::string& bytes) {
    uint8_t digest[16];
    Cmd5vks::Digest(bytes.data(), bytes.size(), digest);
    return hex(digest);
}

TEST(Cmd5vks, Rfc1321TestSuite) {
    const struct {
        const char* message;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) EXPECT_EQ(md5(c.message), c.digest) << '"' << c.message << '"';
}

// The lengths around the block and padding boundaries, fed whole and in
// pieces of every size up to 70: one object, reused after each Final.
TEST(Cmd5vks, UpdatesInPiecesGiveTheDigestOfTheWhole) {
    std::mt19937 random(1321);
    Cmd5vks md;
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string whole = md5(bytes);
        for (size_t piece = 1; piece <= 70; ++piece) {
            for (size_t at = 0; at < length; at += piece) {
                md.Update(bytes.data() + at, std::min(piece, length - at));
            }
            md.Update(nullptr, 0);
            uint8_t digest[16];
            md.Final(digest);
            ASSERT_EQ(hex(digest), whole) << length << " in pieces of " << piece;
        }
    }
}

TEST(Cmd5vks, AMillionLetters) {
    EXPECT_EQ(md5(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

#if defined(VKS_HAVE_OPENSSL)
TEST(Cmd5vks, AgreesWithOpenSslOnRandomData) {
    std::mt19937 random(5);
    for (size_t length = 0; length < 3000; length += 1 + random() % 37) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        uint8_t theirs[16];
        unsigned int size = 0;
        ASSERT_EQ(EVP_Digest(bytes.data(), bytes.size(), theirs, &size, EVP_md5(), nullptr), 1);
        ASSERT_EQ(size, 16u);
        uint8_t ours[16];
        Cmd5vks::Digest(bytes.data(), bytes.size(), ours);
        ASSERT_EQ(hex(ours), hex(theirs)) << length;
    }
}
#endif

}  // namespace
