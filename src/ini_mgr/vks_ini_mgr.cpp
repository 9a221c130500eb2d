// The INI manager: opening under the lock, gets and sets in memory, saves
// that replace the file whole.

#include "ini_mgr/vks_ini_mgr.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/exception.h"
#include "foundation/osdep/bad_copy.h"
#include "foundation/osdep/file_owner.h"
#include "foundation/osdep/named_event.h"
#include "foundation/string_base.h"
#include "frame/trace.h"
#include "foundation/md5vks.h"
#include "foundation/osdep/whole_file.h"
#include "ini_mgr/ini_mgr_lock.h"
#include "ini_mgr/ini_mgr_lock_name.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

using zq::vyn::NarrowString;
using zq::vyn::WideString;
using zq::vyn::exception::FileReadFailed;
using zq::vyn::exception::InvalidArgument;
using zq::vyn::osdep::NamedEvent;

namespace {

// The bits the module hands the file-security hook: everybody may read,
// write and execute.
constexpr uint32_t k_OpenToAll = 0x1FF;

// Copies text into buffer, at most size - 1 bytes, and terminates it.
void copyBounded(const std::string& text, char* buffer, uint32_t size) {
    const size_t count = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

enum class Creation { Created, Appeared, DanglingLink, Failed };

// The empty file a manager on a missing path starts with.  It is created
// only as a new name of the directory, never through a symbolic link: a link
// to nothing would make the file wherever it points, outside the system
// directory too.  O_EXCL refuses any name that exists, a link to nothing
// included; the name then is such a link unless the file appeared meanwhile.
// Made by root, it belongs to the owner of its directory, as a save would
// give it (file_owner.h).  When it cannot be made for another reason, the
// first save still tries to write the file.
Creation createEmpty(const char* path) {
    const int fd = zqrtOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const bool given = giveFileTo(fd, ownerOfNewFile(path));
        zqrtClose(fd);
        if (given) return Creation::Created;
        zqrtUnlink(path);
        return Creation::Failed;
    }
    if (errno != EEXIST) return Creation::Failed;
    struct stat status;
    if (zqrtStat(path, &status) == 0) return Creation::Appeared;
    return errno == ENOENT ? Creation::DanglingLink : Creation::Failed;
}

void traceDanglingLink(const std::string& path) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: settings file %s is a symbolic link to nothing; it is not created through "
             "the link (remove the link to have the file made)",
             path.c_str());
    VKS_TRACE(TRACE_ERROR, message);
}

}  // namespace

CvksIniMgr::CvksIniMgr(const char* path, bool lockOnly, const uint8_t* expectedDigest,
                       bool saveOnClose)
    : m_lockOnly(lockOnly), m_saveOnClose(saveOnClose) {
    if (path == nullptr) throw InvalidArgument(__FILE__, __LINE__);
    m_path = path;
    iniMgrTakeLock(path, m_lock);
    // From here until the destructor this manager holds the lock.
    if (m_lockOnly) return;
    try {
        load(expectedDigest);
    } catch (...) {
        giveBackLock();
        throw;
    }
}

// The hook takes the wide path, made once for the load and the close.
void CvksIniMgr::openToAll() {
    if (m_widePath.empty()) {
        WideString wide(m_path.c_str());
        m_widePath.swap(wide);
    }
    vksSetFileSecurity(m_widePath.c_str(), k_OpenToAll);
}

void CvksIniMgr::giveBackLock() noexcept {
    try {
        m_lock->set();
    } catch (...) {
    }
}

void CvksIniMgr::load(const uint8_t* expectedDigest) {
    std::string bytes;
    // A file that appears between the look and the creation is read as it
    // is then; once is enough, as every writer of the manager holds its lock.
    for (int look = 0;; ++look) {
        const FileRead found = readWholeFileBytes(m_path.c_str(), bytes);
        if (found == FileRead::Read) break;
        if (found != FileRead::Missing) throw FileReadFailed(__FILE__, __LINE__);
        const Creation created = createEmpty(m_path.c_str());
        if (created == Creation::DanglingLink) {
            traceDanglingLink(m_path);
            throw FileReadFailed(__FILE__, __LINE__);
        }
        if (created != Creation::Appeared || look > 0) {
            m_dirty = true;
            return;
        }
    }
    if (expectedDigest != nullptr) {
        uint8_t digest[k_DigestSize];
        Cmd5vks::Digest(bytes.data(), bytes.size(), digest);
        if (memcmp(digest, expectedDigest, k_DigestSize) != 0)
            throw FileReadFailed(__FILE__, __LINE__);
    }
    openToAll();
    // A file that may not be updated (a read-only file, directory or file
    // system) is read all the same: its readers get what it holds, and only
    // a save fails.
    if (iniMgrRead(bytes.data(), bytes.size(), m_sections) != S_OK) {
        m_unreadMode = badCopyMode(m_path.c_str());
        m_unreadOriginal.reset(new std::string(std::move(bytes)));
    }
}

CvksIniMgr::~CvksIniMgr() {
    if (!m_lockOnly) {
        if (m_saveOnClose) Save();
        try {
            openToAll();
        } catch (...) {
        }
    }
    giveBackLock();
}

HRESULT CvksIniMgr::GetValue(const char* section, const char* key, char* buffer, uint32_t size) {
    if (section == nullptr || key == nullptr || buffer == nullptr || size == 0) return E_POINTER;
    const auto found = m_sections.find(section);
    if (found == m_sections.end()) return E_FAIL;
    const auto entry = found->second.find(key);
    if (entry == found->second.end()) return E_FAIL;
    copyBounded(entry->second.value, buffer, size);
    return S_OK;
}

HRESULT CvksIniMgr::SetValue(const char* section, const char* key, const char* value,
                             int32_t quoted) {
    if (section == nullptr || key == nullptr || value == nullptr) return E_POINTER;
    const auto found = m_sections.find(section);
    if (found != m_sections.end()) {
        iniMgrSetEntry(found->second, key, value, strlen(value), quoted);
    } else {
        // A new section goes in only with its entry, so that running out of
        // memory leaves no empty section behind.
        IniMgrSection added;
        iniMgrSetEntry(added, key, value, strlen(value), quoted);
        m_sections.emplace(section, std::move(added));
    }
    m_dirty = true;
    return S_OK;
}

HRESULT CvksIniMgr::RemoveEntry(const char* section, const char* key) {
    if (section == nullptr || key == nullptr) return E_POINTER;
    const auto found = m_sections.find(section);
    if (found == m_sections.end()) return E_FAIL;
    m_dirty = true;
    return found->second.erase(key) != 0 ? S_OK : E_FAIL;
}

HRESULT CvksIniMgr::RemoveSection(const char* section) {
    if (section == nullptr) return E_POINTER;
    if (m_sections.erase(section) == 0) return E_FAIL;
    m_dirty = true;
    return S_OK;
}

HRESULT CvksIniMgr::SectionExists(const char* section) {
    if (section == nullptr) return E_POINTER;
    return m_sections.count(section) != 0 ? S_OK : E_FAIL;
}

uint32_t CvksIniMgr::GetEntryCount(const char* section) {
    if (section == nullptr) return 0;
    const auto found = m_sections.find(section);
    return found == m_sections.end() ? 0 : static_cast<uint32_t>(found->second.size());
}

HRESULT CvksIniMgr::GetEntryName(const char* section, int32_t position, char* buffer,
                                 uint32_t size) {
    if (section == nullptr || buffer == nullptr || size == 0) return E_POINTER;
    const auto found = m_sections.find(section);
    if (found == m_sections.end()) return E_FAIL;
    const size_t index = position < 1 ? 0 : static_cast<size_t>(position) - 1;
    if (index >= found->second.size()) return E_FAIL;
    copyBounded((found->second.begin() + static_cast<std::ptrdiff_t>(index))->first, buffer, size);
    return S_OK;
}

// The part of a file that was not read must survive the first save over it:
// the file as it was goes to the same name with ".bad" added, with the
// permission bits the file had when it was read.
bool CvksIniMgr::keepUnreadOriginal() {
    if (!keepBadCopy(m_path.c_str(), m_unreadOriginal->data(), m_unreadOriginal->size(),
                     m_unreadMode)) {
        return false;
    }
    const std::string badPath = badCopyPath(m_path.c_str());
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: settings file %s was not read to its end; it is kept as %s before it is saved",
             m_path.c_str(), badPath.c_str());
    VKS_TRACE(TRACE_ERROR, message);
    m_unreadOriginal.reset();
    return true;
}

HRESULT CvksIniMgr::Save() {
    try {
        if (m_lockOnly || !m_dirty) return S_OK;
        if (m_unreadOriginal && !keepUnreadOriginal()) return E_FAIL;
        const std::string text = iniMgrWrite(m_sections);
        if (!replaceFileWith(m_path.c_str(), text.data(), text.size())) return E_FAIL;
        m_dirty = false;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CvksIniMgr::SaveAndDigest(uint8_t** digest) {
    if (digest == nullptr) return E_POINTER;
    const HRESULT saved = Save();
    try {
        std::string bytes;
        if (readWholeFileBytes(m_path.c_str(), bytes) != FileRead::Read) {
            *digest = nullptr;
            return E_FAIL;
        }
        uint8_t* block = static_cast<uint8_t*>(vksAlloc(k_DigestSize));
        if (block == nullptr) {
            *digest = nullptr;
            return E_FAIL;
        }
        Cmd5vks::Digest(bytes.data(), bytes.size(), block);
        *digest = block;
        return saved;
    } catch (...) {
        *digest = nullptr;
        return E_FAIL;
    }
}
