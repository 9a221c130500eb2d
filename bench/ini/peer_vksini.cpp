// The module's own INI library, as the registrar uses it: a sorted document
// with unique entries, values looked up with IniGetRawString, saved with
// IniWriteFile (replacing the file: written, synced, renamed).  Values are
// written unsplit, like the peers' files.

#include <string.h>

#include "ini/ini.h"
#include "peers.h"
#include "zqrt/zqrt_fs.h"

namespace ini_bench {
namespace {

class VksDocument : public PeerDocument {
public:
    explicit VksDocument(IniHandle* handle) : m_handle(handle) {}
    ~VksDocument() override { IniDispose(m_handle); }
    // The value is handed out as a copy in the handle's scratch buffer.
    size_t lookup(const LookupKey& key) override {
        const char* value = nullptr;
        if (IniGetRawString(m_handle, key.section.c_str(), key.key.c_str(), &value) != 1) return 0;
        return lookupAnswer(value);
    }
    bool save(const std::string& path) override {
        IniSetOutputOptions(m_handle, -1, '0', 0, 0);
        return IniWriteFile(m_handle, path.c_str()) == 0;
    }

private:
    IniHandle* m_handle;
};

class VksPeer : public Peer {
public:
    const char* name() const override { return "vksutils INI"; }
    bool scales() const override { return true; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        IniHandle* handle = IniNew(1);
        if (handle == nullptr) return nullptr;
        IniSetUniqueEntries(handle, 1);
        if (IniReadFile(handle, file.path.c_str()) != 0) {
            IniDispose(handle);
            return nullptr;
        }
        return std::make_unique<VksDocument>(handle);
    }
};

VksPeer s_peer;
PeerRegistration s_registration(&s_peer);

// The same save with fsync made a no-op through the platform's table of file
// calls, for the benchmark only: what the durability of the save costs,
// beside peers that never sync.  The library itself always syncs.
int skipSync(int) { return 0; }

class UnsyncedDocument : public PeerDocument {
public:
    explicit UnsyncedDocument(std::unique_ptr<PeerDocument> synced) : m_synced(std::move(synced)) {}
    size_t lookup(const LookupKey& key) override { return m_synced->lookup(key); }
    bool save(const std::string& path) override {
        zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(&skipSync));
        const bool saved = m_synced->save(path);
        zqrtSetSyscall("fsync", nullptr);
        return saved;
    }

private:
    std::unique_ptr<PeerDocument> m_synced;
};

class UnsyncedPeer : public Peer {
public:
    const char* name() const override { return "vksutils INI without fsync"; }
    bool canLoad() const override { return false; }
    bool canLookUp() const override { return false; }
    bool scales() const override { return true; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        std::unique_ptr<PeerDocument> synced = s_peer.load(file);
        if (!synced) return nullptr;
        return std::make_unique<UnsyncedDocument>(std::move(synced));
    }
};

UnsyncedPeer s_unsynced;
PeerRegistration s_unsyncedRegistration(&s_unsynced);

}  // namespace
}  // namespace ini_bench
