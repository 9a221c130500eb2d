// What `vkstool check` found in a system directory: each finding with its
// severity, the file (a board path), the section or key it concerns, what
// is wrong and what to do about it.  Errors keep the store from working as
// installed; warnings are faults that a merge or a start passes over; notes
// say what the next start will do (merge a product, wait for an
// acknowledgement) and are no fault at all.  Each finding has a stable code
// (finding_codes.h) that scripts and the README's troubleshooting use.
#ifndef VKSTOOL_CHECK_FINDINGS_H
#define VKSTOOL_CHECK_FINDINGS_H

#include <functional>
#include <string>
#include <vector>

#include "finding_codes.h"
#include "ini/ini.h"
#include "vkstool/tool.h"

namespace vkstool {

// Ordered from the gravest: a level asked for takes in those above it.
enum class Severity { Error, Warning, Note };

// Where in a file a finding is: a section, or a key of a section; both
// empty for the whole file.
struct Place {
    std::string section;
    std::string key;
};

struct Finding {
    Severity severity;
    std::string code;
    std::string file;
    Place place;
    std::string problem;
    std::string action;
};

class Findings {
public:
    void add(Severity severity, const char* code, const std::string& file, const Place& place,
             const std::string& problem, const std::string& action) {
        m_found.push_back({severity, code, file, place, problem, action});
    }
    const std::vector<Finding>& all() const { return m_found; }
    // Whether one is at `level` or graver.
    bool reaches(Severity level) const;

    // The "findings" of a JSON answer.
    Json json() const;
    // Adds them to an answer: "findings" in JSON, a line each (and one
    // with what to do) for a person, or "nothing to report".
    void addTo(Answer& answer) const;

private:
    std::vector<Finding> m_found;
};

const char* severityName(Severity severity);
// The severity of a name that severityName answers; for --fail-on.
Severity severityNamed(const std::string& name);
extern const std::vector<std::string> k_SeverityNames;

// The findings of the system directory (its board path and its host path),
// read without a lock and without writing or creating a file.
void checkRegistration(const std::string& systemDirectory, const std::string& hostSystemDirectory,
                       Findings& findings);
// A directory, a FIFO or a device where the store keeps a file of its own:
// the store cannot replace it, and a FIFO would keep a reader waiting.
bool isSpecialFile(const std::string& hostPath);

// The components of a registration document (file: its board path) that a
// store could not use as registered; with a filter, only the components it
// takes, judged against all the others, and their files not looked for (a
// package vetted before it is copied brings them).
using ComponentFilter = std::function<bool(const std::string&)>;
void checkComponents(IniHandle* document, const std::string& file,
                     const std::string& hostSystemDirectory, const ComponentFilter& only,
                     Findings& findings);

// What a merge does with one product file, as findings: pending, gone,
// damaged, skipped or unreadable, its warnings and its stamp's rules.
struct DryRunProduct;
void addProductFindings(const DryRunProduct& product, Findings& findings);

void checkSettingsFiles(const std::string& hostSystemDirectory, const std::string& systemDirectory,
                        Findings& findings);
void checkLeftovers(const std::string& hostSystemDirectory, const std::string& systemDirectory,
                    Findings& findings);

}  // namespace vkstool

#endif  // VKSTOOL_CHECK_FINDINGS_H
