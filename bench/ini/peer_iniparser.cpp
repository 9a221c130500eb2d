// iniparser: a dictionary of lower-cased "section:key" strings.  It refuses
// lines over 1,024 bytes, and its load grows quadratically with the entries,
// so a large file is given a bounded time.

#include <iniparser.h>
#include <stdio.h>
#include <string.h>

#include "peers.h"

namespace ini_bench {
namespace {

constexpr size_t k_MaxLine = 1024;
constexpr int k_LoadBoundSeconds = 20;

class IniparserDocument : public PeerDocument {
public:
    explicit IniparserDocument(dictionary* dictionary) : m_dictionary(dictionary) {}
    ~IniparserDocument() override { iniparser_freedict(m_dictionary); }
    size_t lookup(const LookupKey& key) override {
        const char* value = iniparser_getstring(m_dictionary, key.colonJoined.c_str(), nullptr);
        return lookupAnswer(value);
    }
    bool save(const std::string& path) override {
        FILE* file = fopen(path.c_str(), "w");
        if (file == nullptr) return false;
        iniparser_dump_ini(m_dictionary, file);
        return fclose(file) == 0;
    }

private:
    dictionary* m_dictionary;
};

class IniparserPeer : public Peer {
public:
    const char* name() const override { return "iniparser"; }
    std::string refuses(const BenchFile& file) const override {
        return file.longestLine > k_MaxLine ? "refuses lines over 1,024 bytes" : "";
    }
    int loadBound(const BenchFile&) const override { return k_LoadBoundSeconds; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        dictionary* loaded = iniparser_load(file.path.c_str());
        if (loaded == nullptr) return nullptr;
        return std::make_unique<IniparserDocument>(loaded);
    }
};

IniparserPeer s_peer;
PeerRegistration s_registration(&s_peer);

}  // namespace
}  // namespace ini_bench
