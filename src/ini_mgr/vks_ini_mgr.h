// The INI manager: one settings file, read whole into memory under a lock
// named after its path, answered from memory, and written back whole.
//
// The lock is a NamedEvent shared by every task and module that opens the
// same path; the manager holds it from its constructor to its destructor, so
// a manager lives for one settings operation.  It is not recursive: a task
// that already holds a manager of a path must not open a second one of the
// same path.
//
// The file's dialect: "[name]" lines open sections, "key = value" lines are
// entries, "key = \"value\"" entries are quoted.  Sections are saved in name
// order and keys in key order (byte order, so case counts), one entry a line,
// with no blank lines, comments or escapes.  Reading also joins numbered
// continuation entries ("NameLine0001", "NameLine0002", ...) into one entry,
// and takes lines that end with CR LF as the INI library does.
// A word is at most 255 characters, a value at most 1024 and a joined value
// at most 1021; a longer one ends the read like any other fault of the file.
//
// A file whose reading stopped early keeps what was read before the fault.
// Before the first save over such a file, the file as it was is copied to
// the same name with ".bad" added, with the file's permission bits, so the
// part that was not read is never lost and never shown to anyone new.  Every save replaces the file whole (a temporary file of the same
// directory, synced and renamed over it), so a crash leaves the old file or
// the new one.
#ifndef VKSUTILS_INI_MGR_VKS_INI_MGR_H
#define VKSUTILS_INI_MGR_VKS_INI_MGR_H

#include <stdint.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/osdep/named_event.h"
#include "foundation/string_base.h"
#include "ini_mgr/dialect/ini_mgr_document.h"
#include "vksutils/vkstypes.h"

// The size of an MD5 digest and of a digest file.
constexpr uint32_t k_DigestSize = 16;

class CvksIniMgr {
public:
    // Takes the lock of path (waiting as long as it takes), then, unless
    // lockOnly is set, reads the file.  A missing file is created empty and
    // the document starts dirty; a symbolic link to nothing is not followed
    // to create it: that is an error, traced with the path.  With an expected digest (16 bytes) the
    // file's MD5 must match it.
    //
    // Raises std::bad_alloc when memory runs out and
    // zq::vyn::exception::FileReadFailed when the file cannot be loaded at
    // all (a digest that does not match, a path that is no regular file, a
    // symbolic link to nothing, a failing read); the lock is given back
    // first.  A file whose reading
    // stopped at a fault of its text is no failure: the manager holds what
    // was read before it.
    CvksIniMgr(const char* path, bool lockOnly, const uint8_t* expectedDigest, bool saveOnClose);

    // Saves a dirty document when save on close was asked (the result is not
    // reported), calls vksSetFileSecurity on the path and gives the lock back.
    virtual ~CvksIniMgr();

    CvksIniMgr(const CvksIniMgr&) = delete;
    CvksIniMgr& operator=(const CvksIniMgr&) = delete;

    // Copies the stored value into buffer, at most size - 1 bytes, always
    // terminated: a longer value is cut.  S_OK; E_POINTER for a null argument
    // or a size of 0; E_FAIL when the section or the key does not exist.
    HRESULT GetValue(const char* section, const char* key, char* buffer, uint32_t size);

    // Creates the section and the entry as needed, or gives an existing entry
    // (which keeps its place) the new value and flag.  A value text enclosed
    // in double quotes (two characters or more) is stored without them; the
    // quoted flag decides alone whether the saved line has quotes.  Marks the
    // document dirty.  S_OK, E_POINTER for a null string.  Raises
    // std::bad_alloc when memory runs out, with the document as it was.
    HRESULT SetValue(const char* section, const char* key, const char* value, int32_t quoted);

    // S_OK, E_POINTER, or E_FAIL when the section or key does not exist; the
    // document becomes dirty whenever the section exists.
    HRESULT RemoveEntry(const char* section, const char* key);
    // S_OK, E_POINTER, or E_FAIL when the section does not exist.
    HRESULT RemoveSection(const char* section);
    // S_OK when it exists, E_FAIL when not, E_POINTER for null.
    HRESULT SectionExists(const char* section);
    // The number of entries; 0 for a null or missing section.
    uint32_t GetEntryCount(const char* section);
    // Copies the key at the 1-based position in key order (positions below 1
    // mean the first) into buffer, bounded as GetValue.  S_OK; E_FAIL when the
    // section does not exist or the position lies behind the last entry;
    // E_POINTER for a null argument or a size of 0.
    HRESULT GetEntryName(const char* section, int32_t position, char* buffer, uint32_t size);

    // Writes a dirty document over the file (a clean one leaves the file
    // alone).  S_OK, or E_FAIL when the file could not be replaced; the
    // document then stays dirty and a later Save tries again.  A file that
    // may not be written was read all the same; its save fails.
    HRESULT Save();

    // Saves, then reads the file back and hands out its MD5 in a new block of
    // k_DigestSize bytes from the module heap (release it with vksFree).  The
    // result of Save; E_FAIL with a null digest when the file cannot be read
    // back whole.
    HRESULT SaveAndDigest(uint8_t** digest);

private:
    void load(const uint8_t* expectedDigest);
    // Keeps the bytes of a file read in part as its ".bad" copy.
    bool keepUnreadOriginal();
    // Gives the cross-task lock back.  A lock that cannot be given back
    // leaves nothing else to undo, so the failure is swallowed.
    void giveBackLock() noexcept;
    // Hands the path to vksSetFileSecurity, opening the file to all.
    void openToAll();

    std::string m_path;
    // The path as vksSetFileSecurity takes it, made at its first call.
    zq::vyn::WideString m_widePath;
    bool m_lockOnly;
    bool m_dirty = false;
    bool m_saveOnClose;
    // The file's bytes as they were, kept only when reading stopped at a
    // fault, until the first save has copied them to the ".bad" file.
    std::unique_ptr<std::string> m_unreadOriginal;
    // The permission bits of that file, which its copy gets.
    mode_t m_unreadMode = 0;
    IniMgrSections m_sections;
    // Emplaced by the constructor, which fails when it cannot be taken.
    std::optional<zq::vyn::osdep::NamedEvent> m_lock;
};

// A new manager on the path (narrowed), without lock-only, save on close or
// digest check.  S_OK and the manager, released with delete; the
// constructor's exceptions pass to the caller.  E_POINTER for a null pointer.
HRESULT OpenIniMgr(const WCHAR* path, CvksIniMgr** manager);
// The manager's Save; the path is not used.  E_POINTER for a null manager.
HRESULT SaveIniMgr(const WCHAR* path, CvksIniMgr* manager);

// The digest file of a file: the path up to its last "." (or all of it when
// it has none) followed by ".vk5".
std::string DigestFilePath(const char* path);

// Reads the digest file of path.  S_OK with a new block of k_DigestSize bytes
// from the module heap (release it with vksFree); S_FALSE with null when
// there is no digest file; E_FAIL with null when fewer than 16 bytes can be
// read.  Never throws.
HRESULT ReadDigestFile(const WCHAR* path, uint8_t** digest);
// Replaces the digest file of path with the 16 bytes, then calls
// vksSetFileSecurity on it.  S_OK or E_FAIL.  Never throws.
HRESULT WriteDigestFile(const WCHAR* path, const uint8_t* digest);
// Removes the file and its digest file, those of them that exist.  S_OK, or
// E_FAIL with a trace line.  Never throws.
HRESULT DeleteCacheFile(const WCHAR* path);

#endif  // VKSUTILS_INI_MGR_VKS_INI_MGR_H
