// inih, twice: its INIReader (a std::map of lower-cased "section=key"
// strings), and its parser filling a hash map keyed by the exact names.
// Its lines are cut at 200 bytes, a limit compiled into the library.

#include <INIReader.h>
#include <ini.h>

#include <unordered_map>

#include "peers.h"

namespace ini_bench {
namespace {

// Offers two ways to read a file with inih, both refusing files with lines too long for it and
// neither able to save. One document parses in its constructor and is checked for an error
// afterwards; the other is filled by a callback while the parser runs. Both peers then answer
// lookups from memory, and static registrations add them to the shared list.
constexpr size_t k_MaxLine = 200;

std::string refusal(const BenchFile& file) {
    // A longest line of 199 bytes is accepted, one of 200 is refused.
    return file.longestLine >= k_MaxLine ? "cuts lines at 200 bytes" : "";
}

class ReaderDocument : public PeerDocument {
public:
    explicit ReaderDocument(const std::string& path) : m_reader(path) {}
    size_t lookup(const LookupKey& key) override {
        // The empty default makes a missing key answer 0; a value starting with "a" (97) answers
        // 98.
        return lookupAnswer(m_reader.Get(key.section, key.key, ""));
    }
    bool save(const std::string&) override { return false; }
    INIReader m_reader;
};

class ReaderPeer : public Peer {
public:
    const char* name() const override { return "inih INIReader"; }
    std::string refuses(const BenchFile& file) const override { return refusal(file); }
    bool canSave() const override { return false; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        auto document = std::make_unique<ReaderDocument>(file.path);
        if (document->m_reader.ParseError() != 0) return nullptr;
        return document;
    }
};

class HashDocument : public PeerDocument {
public:
    size_t lookup(const LookupKey& key) override {
        // The separator must match the one in handler, and keeps section "ab" with key "c" apart
        // from "a" with "bc". Reusing m_probe spares an allocation per lookup once it has grown.
        m_probe.assign(key.section).append(1, '\x1f').append(key.key);
        const auto found = m_values.find(m_probe);
        return found == m_values.end() ? 0 : lookupAnswer(found->second);
    }
    bool save(const std::string&) override { return false; }
    static int handler(void* user, const char* section, const char* name, const char* value) {
        HashDocument* document = static_cast<HashDocument*>(user);
        std::string key(section);
        key.append(1, '\x1f').append(name);
        // A key reported again replaces its earlier value.
        document->m_values[std::move(key)] = value;
        // Nonzero tells inih to go on; 0 would count as a parse error.
        return 1;
    }
    std::unordered_map<std::string, std::string> m_values;
    std::string m_probe;
};

class HashPeer : public Peer {
public:
    const char* name() const override { return "inih + hash map"; }
    bool scales() const override { return true; }
    std::string refuses(const BenchFile& file) const override { return refusal(file); }
    bool canSave() const override { return false; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        auto document = std::make_unique<HashDocument>();
        if (ini_parse(file.path.c_str(), HashDocument::handler, document.get()) != 0)
            return nullptr;
        return document;
    }
};

ReaderPeer s_reader;
HashPeer s_hash;
PeerRegistration s_readerRegistration(&s_reader);
PeerRegistration s_hashRegistration(&s_hash);

}  // namespace
}  // namespace ini_bench
