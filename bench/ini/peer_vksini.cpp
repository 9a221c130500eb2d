// The module's own INI library, as the registrar uses it: a sorted document
// with unique entries, values looked up with IniGetRawString, saved with
// IniWriteFile (replacing the file: written, synced, renamed).  Values are
// written unsplit, like the peers' files.

#include <string.h>

#include "ini/ini.h"
#include "peers.h"

namespace ini_bench {
namespace {

class VksDocument : public PeerDocument {
public:
    explicit VksDocument(IniHandle* handle) : m_handle(handle) {}
    ~VksDocument() override { IniDispose(m_handle); }
    size_t lookup(const LookupKey& key) override {
        const char* value = nullptr;
        if (IniGetRawString(m_handle, key.section.c_str(), key.key.c_str(), &value) != 1) return 0;
        return strlen(value);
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

}  // namespace
}  // namespace ini_bench
