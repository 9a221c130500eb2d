// What the benchmark asks of every INI implementation: load a file, look a
// key up, save the document.  Each peer registers itself when it is built.
#ifndef VKS_BENCH_INI_PEERS_H
#define VKS_BENCH_INI_PEERS_H

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"

namespace ini_bench {

class PeerDocument {
public:
    virtual ~PeerDocument() = default;
    // Nonzero when the key is found: one more than the first byte of the
    // value handed out, so that every implementation's lookup ends where a
    // caller's use of the value begins, with the value itself read (lazy
    // peers pay for it there) and no more (a peer's stored size and a C
    // string are alike then).
    virtual size_t lookup(const LookupKey& key) = 0;
    // False when the peer cannot save.
    virtual bool save(const std::string& path) = 0;
};

class Peer {
public:
    virtual ~Peer() = default;
    virtual const char* name() const = 0;
    // Why the peer cannot read this file faithfully, or "" when it can.
    virtual std::string refuses(const BenchFile&) const { return ""; }
    // Seconds a single load may take before it counts as a timeout (0: no bound).
    virtual int loadBound(const BenchFile&) const { return 0; }
    virtual bool canSave() const { return true; }
    virtual bool canLookUp() const { return true; }
    virtual bool canLoad() const { return true; }
    // Whether the peer takes part in the runs over file sizes.
    virtual bool scales() const { return false; }
    // Null when the file could not be loaded.
    virtual std::unique_ptr<PeerDocument> load(const BenchFile& file) = 0;
};

std::vector<Peer*>& peers();

// What lookup answers for a value handed out as a C string (null: missing)
// or as a string (the benchmark's values are never empty).
inline size_t lookupAnswer(const char* value) {
    return value == nullptr ? 0 : 1 + static_cast<unsigned char>(value[0]);
}
inline size_t lookupAnswer(const std::string& value) {
    return value.empty() ? 0 : 1 + static_cast<unsigned char>(value[0]);
}

struct PeerRegistration {
    explicit PeerRegistration(Peer* peer) { peers().push_back(peer); }
};

}  // namespace ini_bench

#endif  // VKS_BENCH_INI_PEERS_H
