// Boost.PropertyTree's INI parser into a ptree.

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "peers.h"

namespace ini_bench {
namespace {

// Loads a file into a property tree whose first level holds the sections and whose second holds
// their entries, and answers lookups by descending the two levels. Exceptions from the library
// become a null document or a false result, which the benchmark reports as a failed run.
class PtreeDocument : public PeerDocument {
public:
    size_t lookup(const LookupKey& key) override {
        const auto section = m_tree.find(key.section);
        if (section == m_tree.not_found()) return 0;
        // find compares the whole name with the children's keys, so unlike the path-based getters
        // it does not split at dots.
        const auto entry = section->second.find(key.key);
        if (entry == section->second.not_found()) return 0;
        return lookupAnswer(entry->second.data());
    }
    bool save(const std::string& path) override {
        try {
            boost::property_tree::write_ini(path, m_tree);
            return true;
        } catch (...) {
            return false;
        }
    }
    boost::property_tree::ptree m_tree;
};

class PtreePeer : public Peer {
public:
    const char* name() const override { return "Boost.PropertyTree"; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        auto document = std::make_unique<PtreeDocument>();
        try {
            boost::property_tree::read_ini(file.path, document->m_tree);
        } catch (...) {
            return nullptr;
        }
        return document;
    }
};

PtreePeer s_peer;
PeerRegistration s_registration(&s_peer);

}  // namespace
}  // namespace ini_bench
