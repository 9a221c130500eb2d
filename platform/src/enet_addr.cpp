// sysEnetAddrGet: the board's Ethernet units are the host's interfaces with
// a real hardware address, in the order of their interface indexes.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "zqrt/zqrt_sys.h"

namespace {

// Each lookup reads the network directory afresh, keeps the interfaces whose type, index and
// address files all parse, sorts them by index and copies out the address at the position asked
// for. Nothing is cached, so an interface that comes or goes can shift the units after it. The
// helpers report trouble as an empty string or false, which drops one interface instead of failing
// the call. The only shared state is the directory override.
constexpr const char* k_hostNetDirectory = "/sys/class/net";
constexpr long k_loopbackType = 772;  // ARPHRD_LOOPBACK
constexpr size_t k_addressSize = 6;

// s_netLock guards s_netDirectory.
std::mutex s_netLock;
// Null stands for the default directory. The string is owned here and, held by a plain pointer,
// has no destructor that runs at exit.
std::string* s_netDirectory = nullptr;

// Answers a copy, so the lock is released before any file is read.
std::string netDirectory() {
    std::lock_guard<std::mutex> hold(s_netLock);
    return s_netDirectory ? *s_netDirectory : std::string(k_hostNetDirectory);
}

// The first line of a small file, or "" when it cannot be read.
std::string readLine(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    char buffer[128];
    // One read takes at most 127 bytes; a longer first line is cut there.
    const ssize_t count = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (count <= 0) return std::string();
    std::string text(buffer, static_cast<size_t>(count));
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

// The whole text must be one decimal number: "772" passes, "772x" does not. *value may be written
// even when the answer is false.
bool parseNumber(const std::string& text, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno, so an older error must be cleared first.
    errno = 0;
    *value = strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "aa:bb:cc:dd:ee:ff" and nothing else.
bool parseAddress(const std::string& text, unsigned char* address) {
    // Six pairs of digits and five colons make 6 * 3 - 1 = 17 characters, so the indexing below
    // stays inside the text.
    if (text.size() != k_addressSize * 3 - 1) return false;
    for (size_t i = 0; i < k_addressSize; ++i) {
        const int high = hexDigit(text[i * 3]);
        const int low = hexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0) return false;
        if (i + 1 < k_addressSize && text[i * 3 + 2] != ':') return false;
        // For "a5", 10 << 4 | 5 gives 165. Bytes before a bad pair are already written when the
        // parse fails.
        address[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

struct Unit {
    long index;
    unsigned char address[k_addressSize];
};

std::vector<Unit> listUnits(const std::string& directory) {
    std::vector<Unit> units;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return units;
    while (struct dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const std::string base = directory + "/" + entry->d_name + "/";
        Unit unit;
        long type = 0;
        if (!parseNumber(readLine(base + "type"), &type) || type == k_loopbackType) continue;
        if (!parseNumber(readLine(base + "ifindex"), &unit.index)) continue;
        if (!parseAddress(readLine(base + "address"), unit.address)) continue;
        const bool allZero = std::all_of(unit.address, unit.address + k_addressSize,
                                         [](unsigned char b) { return b == 0; });
        if (allZero) continue;
        units.push_back(unit);
    }
    closedir(listing);
    // readdir promises no order, so the unit numbers depend on this sort.
    std::sort(units.begin(), units.end(),
              [](const Unit& a, const Unit& b) { return a.index < b.index; });
    return units;
}

}  // namespace

extern "C" void zqrtSetNetDirectory(const char* hostDirectory) {
    std::lock_guard<std::mutex> hold(s_netLock);
    delete s_netDirectory;
    s_netDirectory = nullptr;
    if (hostDirectory != nullptr) {
        try {
            s_netDirectory = new std::string(hostDirectory);
        } catch (const std::bad_alloc&) {
        }
    }
}

extern "C" STATUS sysEnetAddrGet(int unit, unsigned char* address) {
    if (unit < 0 || address == nullptr) {
        errno = EINVAL;
        return ERROR;
    }
    // An allocation failure becomes ENOMEM here, so that it does not leave a C function as an
    // exception.
    try {
        const std::vector<Unit> units = listUnits(netDirectory());
        // With two interfaces, units 0 and 1 exist and unit 2 is ENODEV. A directory that cannot
        // be opened gives an empty list and the same answer.
        if (static_cast<size_t>(unit) >= units.size()) {
            errno = ENODEV;
            return ERROR;
        }
        memcpy(address, units[static_cast<size_t>(unit)].address, k_addressSize);
        return OK;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return ERROR;
    }
}
