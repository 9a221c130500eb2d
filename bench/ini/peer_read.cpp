// The floor of every load: open the file, read() it whole, close it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "peers.h"

namespace ini_bench {
namespace {

// Gives the benchmark a load with no parsing: ReadPeer copies the file into a heap buffer and
// hands it to a ReadDocument, which only keeps it alive until the document is destroyed. Lookup
// and save are stubs, matched by canLookUp and canSave answering false.
class ReadDocument : public PeerDocument {
public:
    explicit ReadDocument(std::unique_ptr<char[]> bytes) : m_bytes(std::move(bytes)) {}
    size_t lookup(const LookupKey&) override { return 0; }
    bool save(const std::string&) override { return false; }

private:
    std::unique_ptr<char[]> m_bytes;
};

class ReadPeer : public Peer {
public:
    const char* name() const override { return "floor read()"; }
    bool scales() const override { return true; }
    bool canSave() const override { return false; }
    bool canLookUp() const override { return false; }
    std::unique_ptr<PeerDocument> load(const BenchFile& file) override {
        const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat status;
        fstat(fd, &status);
        const size_t size = static_cast<size_t>(status.st_size);
        // Plain new char[size] leaves the bytes unset; make_unique would zero them first and add
        // that work to the floor.
        std::unique_ptr<char[]> bytes(new char[size]);
        size_t done = 0;
        // One read() may return less than asked: if 4,096 of 10,000 bytes arrive, the next call
        // asks for 5,904 at offset 4,096.
        while (done < size) {
            const ssize_t got = read(fd, bytes.get() + done, size - done);
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        close(fd);
        return std::make_unique<ReadDocument>(std::move(bytes));
    }
};

ReadPeer s_peer;
PeerRegistration s_registration(&s_peer);

}  // namespace
}  // namespace ini_bench
