// The MD5 digest of a product registration file, recorded beside its stamp
// while the file is too recent for the stamp to tell its next change apart
// (registration_stamp.h): a rewrite within the second of the stamp keeps the
// stamp but not the digest.
#ifndef VKSUTILS_REGISTRATION_PRODUCT_DIGEST_H
#define VKSUTILS_REGISTRATION_PRODUCT_DIGEST_H

#include <stdint.h>

namespace vks_registration {

// 32 lower-case hexadecimal digits.
constexpr uint32_t k_DigestTextLength = 32;

// The digest of the regular file at path (a path of the board) into text.
// False, with text empty, when the file cannot be read whole.  Raises
// std::bad_alloc.
bool productDigest(const char* path, char (&text)[k_DigestTextLength + 1]);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_PRODUCT_DIGEST_H
