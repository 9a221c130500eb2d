// Arbitrary bytes as a settings file, read through CvksIniMgr from a file in
// a temporary root, saved, and read again.
//
// Checked on every input: the manager answers for every section and entry
// the reader of the dialect found (counts, names in key order, values); a
// save writes exactly the saved form of that document; a file whose reading
// stopped at a fault is first copied byte for byte to its ".bad" file; and
// the saved file reads back as the same document wherever the dialect can
// carry it.  The root and the manager's named lock are removed at exit.

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "ini_mgr/dialect/ini_mgr_document.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

constexpr char k_Directory[] = "/c";
constexpr char k_Path[] = "/c/fz.ini";
constexpr char k_BadPath[] = "/c/fz.ini.bad";
// Longer than any value the dialect holds, so a copy is never cut.
constexpr uint32_t k_Buffer = 2048;

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "ini_mgr_fuzz: %s\n", what);
        abort();
    }
}

std::string s_root;

std::string hostPath(const char* target) { return s_root + target; }

void writeHost(const char* target, const uint8_t* data, size_t size) {
    std::ofstream out(hostPath(target), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    check(static_cast<bool>(out), "cannot write the input file");
}

bool readHost(const char* target, std::string* bytes) {
    std::ifstream in(hostPath(target), std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *bytes = all.str();
    return true;
}

void removeRoot() {
    zqrtSemUnlinkAll();
    const std::string directory = hostPath(k_Directory);
    if (DIR* listing = opendir(directory.c_str())) {
        while (struct dirent* entry = readdir(listing)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
                unlink((directory + "/" + entry->d_name).c_str());
            }
        }
        closedir(listing);
    }
    rmdir(directory.c_str());
    rmdir(s_root.c_str());
}

// Stable storage is no part of what is checked here, and syncing every save
// would slow the engine a hundredfold.
int skipSync(int) { return 0; }

void prepareRoot() {
    if (!s_root.empty()) return;
    char pattern[] = "/tmp/ini-mgr-fuzz-XXXXXX";
    check(mkdtemp(pattern) != nullptr, "mkdtemp failed");
    s_root = pattern;
    check(mkdir(hostPath(k_Directory).c_str(), 0755) == 0, "mkdir failed");
    zqrtSetRoot(s_root.c_str());
    zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(skipSync));
    atexit(removeRoot);
}

bool isPieceKey(const std::string& key) {
    return key.size() > 8 && key.compare(key.size() - 8, 4, "Line") == 0;
}

// A word the reader takes for a section header.
bool looksLikeHeader(const std::string& word) {
    return word.size() >= 2 && word.front() == '[' && word.back() == ']';
}

// Whether a saved document reads back as itself.  Joining numbered pieces
// can make what one line cannot carry: a key that is itself a piece name
// (joined anew on the next read) or looks like a section header ("[]]Line0001"
// joins to "[]]"), an unquoted value that looks quoted or begins with a space
// (which a read skips).
bool promisesRoundTrip(const IniMgrSections& sections) {
    for (const auto& section : sections) {
        for (const auto& entry : section.second) {
            if (isPieceKey(entry.first) || looksLikeHeader(entry.first)) return false;
            const std::string& value = entry.second.value;
            if (entry.second.quoted) continue;
            if (!value.empty() && value[0] == ' ') return false;
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return false;
        }
    }
    return true;
}

bool sameDocument(const IniMgrSections& a, const IniMgrSections& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || x->second.size() != y->second.size()) return false;
        for (auto e = x->second.begin(), f = y->second.begin(); e != x->second.end(); ++e, ++f) {
            if (e->first != f->first || e->second.value != f->second.value ||
                e->second.quoted != f->second.quoted) {
                return false;
            }
        }
    }
    return true;
}

// What the manager answers agrees with the document the reader built.
void checkAnswers(CvksIniMgr& manager, const IniMgrSections& sections) {
    char key[k_Buffer];
    char value[k_Buffer];
    for (const auto& section : sections) {
        const char* name = section.first.c_str();
        check(manager.SectionExists(name) == S_OK, "a section the reader found is missing");
        check(manager.GetEntryCount(name) == section.second.size(), "entry counts differ");
        int32_t position = 1;
        for (const auto& entry : section.second) {
            check(manager.GetEntryName(name, position, key, k_Buffer) == S_OK,
                  "no key at a position");
            check(entry.first == key, "keys differ in order");
            check(manager.GetValue(name, key, value, k_Buffer) == S_OK, "a key has no value");
            check(entry.second.value == value, "values differ");
            ++position;
        }
        check(manager.GetEntryName(name, position, key, k_Buffer) == E_FAIL,
              "a key behind the last");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x8000) return 0;
    prepareRoot();
    unlink(hostPath(k_BadPath).c_str());
    writeHost(k_Path, data, size);

    IniMgrSections expected;
    const int32_t readResult = iniMgrRead(reinterpret_cast<const char*>(data), size, expected);

    {
        CvksIniMgr manager(k_Path, false, nullptr, false);
        checkAnswers(manager, expected);
        // A section made and removed leaves the document as it was, but
        // dirty; no section read from a file has a space in its name.
        check(manager.SetValue("fuzz sentinel", "k", "v", 0) == S_OK, "SetValue failed");
        check(manager.RemoveSection("fuzz sentinel") == S_OK, "RemoveSection failed");
        check(manager.Save() == S_OK, "Save failed");
    }

    std::string bad;
    if (readResult != S_OK) {
        check(readHost(k_BadPath, &bad), "a file read in part has no .bad copy");
        check(bad.size() == size && (size == 0 || memcmp(bad.data(), data, size) == 0),
              "the .bad copy differs from the file");
    } else {
        check(!readHost(k_BadPath, &bad), "a file read whole got a .bad copy");
    }

    std::string saved;
    check(readHost(k_Path, &saved), "the saved file is missing");
    check(saved == iniMgrWrite(expected), "the saved bytes are not the document's saved form");
    if (promisesRoundTrip(expected)) {
        IniMgrSections again;
        check(iniMgrRead(saved.data(), saved.size(), again) == S_OK, "the saved file has a fault");
        check(sameDocument(again, expected), "the saved file did not read back");
    }
    return 0;
}
