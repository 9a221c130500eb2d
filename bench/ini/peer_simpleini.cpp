// SimpleIni: CSimpleIniA, case-insensitive, one value per key.

// Narrow text only: no wide-character converter is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <string.h>

#include "peers.h"

namespace ini_bench {
namespace {

// Runs SimpleIni behind the peer interface: load parses the file straight into the document's own
// m_ini, which lookup and save then use.
class SimpleIniDocument : public PeerDocument {
public:
    size_t lookup(const LookupKey& key) override {
        // The null default tells a missing key, answered 0, from a found one: "abc" answers 98,
        // one more than 'a'.
        const char* value = m_ini.GetValue(key.section.c_str(), key.key.c_str(), nullptr);
        return lookupAnswer(value);
    }
    // False leaves out the UTF-8 signature; negative SI_Error codes are failures.
    bool save(const std::string& path) override { return m_ini.SaveFile(path.c_str(), false) >= 0; }
    CSimpleIniA m_ini;
};

class SimpleIniPeer : public Peer {
public:
    const char* name() const override { return "SimpleIni"; }
    bool scales() const override { return true; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        auto document = std::make_unique<SimpleIniDocument>();
        // On failure the unique_ptr frees the half-made document.
        if (document->m_ini.LoadFile(file.path.c_str()) < 0) return nullptr;
        return document;
    }
};

SimpleIniPeer s_peer;
PeerRegistration s_registration(&s_peer);

}  // namespace
}  // namespace ini_bench
