// GLib's GKeyFile.  It takes only "#" comments, so it reads the copy of each
// file with "#" comments, of the same size.

#include <glib.h>
#include <string.h>

#include "peers.h"

namespace ini_bench {
namespace {

// Loads a file into a GLib key file, answers lookups from it and writes it back on save; the
// static registration at the end adds the peer to the shared list. The document owns the key file
// from construction on, so a failed load frees it too.
class KeyFileDocument : public PeerDocument {
public:
    KeyFileDocument() : m_file(g_key_file_new()) {}
    ~KeyFileDocument() override { g_key_file_free(m_file); }
    size_t lookup(const LookupKey& key) override {
        // GLib returns a newly allocated copy, or null for a missing key, so the first byte is
        // read before g_free, which accepts null.
        gchar* value = g_key_file_get_value(m_file, key.section.c_str(), key.key.c_str(), nullptr);
        const size_t answer = lookupAnswer(value);
        g_free(value);
        return answer;
    }
    bool save(const std::string& path) override {
        return g_key_file_save_to_file(m_file, path.c_str(), nullptr) != FALSE;
    }
    GKeyFile* m_file;
};

class KeyFilePeer : public Peer {
public:
    const char* name() const override { return "GKeyFile"; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        auto document = std::make_unique<KeyFileDocument>();
        if (!g_key_file_load_from_file(document->m_file, file.hashPath.c_str(), G_KEY_FILE_NONE,
                                       nullptr)) {
            return nullptr;
        }
        return document;
    }
};

KeyFilePeer s_peer;
PeerRegistration s_registration(&s_peer);

}  // namespace
}  // namespace ini_bench
