/*
 * Collects the faults that the check functions add and turns them into an answer, as JSON and as
 * lines for a person. Both forms walk the same list in the order of adding, so the order of the
 * checks is the order of the report. The severity names used in the output are also the ones read
 * back from the command line.
 */
#include "check_findings.h"

#include <algorithm>

namespace vkstool {

const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "error";
}

Severity severityNamed(const std::string& name) {
    for (Severity severity : {Severity::Error, Severity::Warning, Severity::Note}) {
        if (name == severityName(severity)) return severity;
    }
    // An unknown name counts as the gravest level, so reaches() would then answer for errors
    // alone.
    return Severity::Error;
}

const std::vector<std::string> k_SeverityNames = {"error", "warning", "note"};

// A graver severity has the smaller value: for Warning (1), an Error (0) and a Warning count and a
// Note (2) does not. With no findings the answer is false.
bool Findings::reaches(Severity level) const {
    return std::any_of(m_found.begin(), m_found.end(),
                       [level](const Finding& finding) { return finding.severity <= level; });
}

namespace {

// "[Section] key", "[Section]" or nothing, as a person reads a place.
std::string placeText(const Place& place) {
    // A key without a section is not shown.
    if (place.section.empty()) return "";
    return " [" + place.section + "]" + (place.key.empty() ? "" : " " + place.key);
}

Json textOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

}  // namespace

Json Findings::json() const {
    Json list = Json::array();
    for (const Finding& finding : m_found) {
        list.push_back(Json{{"code", finding.code},
                            {"severity", severityName(finding.severity)},
                            {"file", finding.file},
                            {"section", textOrNull(finding.place.section)},
                            {"key", textOrNull(finding.place.key)},
                            {"problem", finding.problem},
                            {"action", finding.action}});
    }
    return list;
}

void Findings::addTo(Answer& answer) const {
    for (const Finding& finding : m_found) {
        answer.line(std::string(severityName(finding.severity)) + "[" + finding.code +
                    "]: " + finding.file + placeText(finding.place) + ": " + finding.problem);
        answer.line("    " + finding.action);
    }
    // The JSON list is set even when empty, so a script finds the field either way.
    if (m_found.empty()) answer.line("nothing to report");
    answer.json["findings"] = json();
}

}  // namespace vkstool
