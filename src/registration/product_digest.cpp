#include "registration/product_digest.h"

#include <string>

#include "foundation/md5vks.h"
#include "foundation/osdep/whole_file.h"

namespace vks_registration {

bool productDigest(const char* path, char (&text)[k_DigestTextLength + 1]) {
    text[0] = '\0';
    std::string bytes;
    if (readWholeFileBytes(path, bytes) != FileRead::Read) return false;
    uint8_t digest[16];
    Cmd5vks::Digest(bytes.data(), bytes.size(), digest);
    static const char k_Digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = k_Digits[digest[i] >> 4];
        text[2 * i + 1] = k_Digits[digest[i] & 0xF];
    }
    text[k_DigestTextLength] = '\0';
    return true;
}

}  // namespace vks_registration
