// Digest files: the 16 bytes of a file's MD5, beside it under the extension
// ".vk5".

#include <stdio.h>
#include <string.h>

#include "foundation/exception.h"
#include "foundation/osdep/os_exception.h"
#include "foundation/osdep/path.h"
#include "foundation/string_base.h"
#include "frame/trace.h"
#include "foundation/osdep/whole_file.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "vksutils/vksutils.h"

namespace {

constexpr char k_DigestExtension[] = ".vk5";
// Octal 0777: read, write and execute for everybody.
constexpr uint32_t k_OpenToAll = 0x1FF;

std::string digestPathOf(const WCHAR* path) {
    const zq::vyn::NarrowString narrow(path);
    return DigestFilePath(narrow.c_str());
}

}  // namespace

// Replaces whatever follows the last dot, so "/c/jar.ini" gives "/c/jar.vk5"; a path with no dot
// gets the extension appended.
std::string DigestFilePath(const char* path) {
    const char* dot = strrchr(path, '.');
    std::string digestPath(path, dot ? static_cast<size_t>(dot - path) : strlen(path));
    digestPath += k_DigestExtension;
    return digestPath;
}

// Answers S_FALSE when there is no digest file, so callers can tell that from E_FAIL, a digest
// that cannot be read. On S_OK the caller owns the vksAlloc block; on other answers *digest, if
// given, is null.
HRESULT ReadDigestFile(const WCHAR* path, uint8_t** digest) {
    if (digest == nullptr) return E_POINTER;
    *digest = nullptr;
    if (path == nullptr) return E_FAIL;
    try {
        std::string bytes;
        switch (readWholeFileBytes(digestPathOf(path).c_str(), bytes)) {
            case FileRead::Missing:
                return S_FALSE;
            case FileRead::Read:
                break;
            default:
                return E_FAIL;
        }
        // A shorter file is refused because the copy below takes a full digest; extra bytes in a
        // longer one are ignored.
        if (bytes.size() < k_DigestSize) return E_FAIL;
        uint8_t* block = static_cast<uint8_t*>(vksAlloc(k_DigestSize));
        if (block == nullptr) return E_FAIL;
        memcpy(block, bytes.data(), k_DigestSize);
        *digest = block;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// The digest must point at k_DigestSize readable bytes; the length is not checked.
HRESULT WriteDigestFile(const WCHAR* path, const uint8_t* digest) {
    if (path == nullptr || digest == nullptr) return E_FAIL;
    try {
        const std::string digestPath = digestPathOf(path);
        if (!replaceFileWith(digestPath.c_str(), reinterpret_cast<const char*>(digest),
                             k_DigestSize)) {
            return E_FAIL;
        }
        const zq::vyn::WideString wide(digestPath.c_str());
        // The digest is already in place here, so the hook's result does not change the answer.
        vksSetFileSecurity(wide.c_str(), k_OpenToAll);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Removes a file and its digest; either one being absent already still counts as success.
HRESULT DeleteCacheFile(const WCHAR* path) {
    if (path == nullptr) return E_FAIL;
    try {
        const zq::vyn::WideString file(path);
        // Both paths are built before anything is removed, so running out of memory here deletes
        // neither file.
        const zq::vyn::WideString digestFile(digestPathOf(path).c_str());
        if (zq::vyn::osdep::path::isFile(file)) zq::vyn::osdep::path::removeFile(file);
        if (zq::vyn::osdep::path::isFile(digestFile)) zq::vyn::osdep::path::removeFile(digestFile);
        return S_OK;
    } catch (const zq::vyn::osdep::OSException&) {
        VKS_TRACE(TRACE_ERROR, "Insufficient privilege to delete cache file");
    } catch (...) {
        VKS_TRACE(TRACE_ERROR, "Bad error trying to delete cache file");
    }
    return E_FAIL;
}
