// The findings of the settings files and the jar, read with the manager's
// plain reader (no lock, nothing created), and of the files killed writers
// leave behind.

#include <filesystem>
#include <map>
#include <regex>
#include <system_error>

#include "check_findings.h"
#include "ini_mgr/dialect/plain_reader.h"
#include "settings_keys/settings_keys.h"

namespace vkstool {

namespace {

namespace fs = std::filesystem;

namespace keys = zq::vyn::settings;

// Gives the bare names in sorted order, since a directory walk promises no order and the findings
// should come out alike on every run. A directory that cannot be opened sets the error code and
// yields an empty list, so both callers then add nothing.
std::vector<std::string> directoryNames(const std::string& hostDirectory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(hostDirectory, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The size is compared first because the subtraction would wrap round for a text shorter than the
// ending. A text equal to the ending also passes.
bool nameEndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The number a text holds as a whole, if it does.
bool wholeNumber(const std::string& text, long& number) {
    // Nine digits at most, so that the largest text, 999999999, fits even a 32-bit long and
    // std::stol cannot throw. Signs and blanks fail the digit test below, while "0042" passes as
    // 42.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    number = std::stol(text);
    return true;
}

// Walks the offline storage section once. The section mixes one counter, the next endpoint, with
// entries that each map a storage to its endpoint, and the two kinds are judged by different
// rules.
void checkJarEndpoints(const std::string& file, const IniMgrSections& jar, Findings& findings) {
    const auto offline = jar.find(keys::k_OfflineStorageSection);
    if (offline == jar.end()) return;
    std::map<std::string, std::string> holders;  // endpoint -> storage
    for (const auto& [key, entry] : offline->second) {
        const Place where{keys::k_OfflineStorageSection, key};
        // The counter is no storage: the continue below keeps its value out of the holders, where
        // it could pass for a shared endpoint.
        if (key == keys::k_NextEndpointKey) {
            const std::string first = std::to_string(keys::k_FirstOfflineEndpoint);
            long number = 0;
            // The order of the tests matters: the number is compared only once wholeNumber has set
            // it. Both bounds belong to the range.
            if (!wholeNumber(entry.value, number) || number < keys::k_FirstOfflineEndpoint ||
                number > keys::k_LastOfflineEndpoint) {
                findings.add(Severity::Warning, finding::k_EndpointOutOfRange, file, where,
                             "the next endpoint \"" + entry.value + "\" is outside " + first + "-" +
                                 std::to_string(keys::k_LastOfflineEndpoint),
                             "the store starts again at " + first +
                                 "; set it to an endpoint no storage holds");
            }
            continue;
        }
        // emplace leaves an endpoint's first holder in place. With three storages on one endpoint,
        // the second and the third each get a finding, and both name the first.
        auto [known, fresh] = holders.emplace(entry.value, key);
        if (!fresh) {
            findings.add(
                Severity::Error, finding::k_EndpointShared, file, where,
                "the storage holds endpoint " + entry.value + ", as " + known->second + " does",
                "give one of them an endpoint of its own");
        }
    }
}

}  // namespace

// The host path serves to list the directory; the board path goes to the reader and into the
// findings. Read results other than the ones tested below add no finding of their own.
void checkSettingsFiles(const std::string& hostSystemDirectory, const std::string& systemDirectory,
                        Findings& findings) {
    for (const std::string& name : directoryNames(hostSystemDirectory)) {
        if (!nameEndsWith(name, ".ini")) continue;
        const std::string file = systemDirectory + "/" + name;
        IniMgrSections sections;
        const FileRead read = iniMgrReadPlain(file.c_str(), sections);
        const bool jar = name == keys::k_JarFileNameNarrow;
        if (read == FileRead::ReadInPart) {
            // The copy's name is the whole name plus the ending, as in "a.ini.bad", which is the
            // form checkLeftovers looks for.
            findings.add(Severity::Error, finding::k_SettingsReadInPart, file, {},
                         "the file was read in part: its text holds a fault",
                         std::string("the store keeps it as ") + name + ".bad and " +
                             (jar ? "starts a new jar (a new identity and cookie)"
                                  : "goes on with defaults for what it could not read") +
                             "; mend the file or restore it");
        } else if (read == FileRead::Failed || read == FileRead::NotRegular) {
            findings.add(Severity::Error, finding::k_SettingsUnreadable, file, {},
                         "the file cannot be read", "make it a readable regular file");
        }
        // Runs whatever the read answered, on the sections the reader filled in; without an
        // offline section it returns at once.
        if (jar) checkJarEndpoints(file, sections, findings);
    }
}

void checkLeftovers(const std::string& hostSystemDirectory, const std::string& systemDirectory,
                    Findings& findings) {
    // Built once and matched against the whole name, case included: "ini$$12.TMP" is taken,
    // "ini$$.TMP" and "ini$$12.TMP.old" are not.
    static const std::regex temporary(R"(ini\$\$[0-9]+\.TMP)");
    for (const std::string& name : directoryNames(hostSystemDirectory)) {
        const std::string file = systemDirectory + "/" + name;
        // The four characters cut off below are the ending just tested, so "a.ini.bad" points the
        // reader to "a.ini".
        if (nameEndsWith(name, ".bad")) {
            findings.add(Severity::Warning, finding::k_BadCopy, file, {},
                         "a copy of a file that was read in part and then written anew",
                         "compare it with " + name.substr(0, name.size() - 4) +
                             ", take back what was lost, then delete the copy");
        } else if (std::regex_match(name, temporary)) {
            findings.add(Severity::Warning, finding::k_TemporaryFile, file, {},
                         "a temporary file of a writer that was stopped",
                         "delete it once the store is stopped");
        }
    }
}

}  // namespace vkstool
