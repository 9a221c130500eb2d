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

bool Findings::has(Severity severity) const {
    return std::any_of(m_found.begin(), m_found.end(),
                       [severity](const Finding& finding) { return finding.severity == severity; });
}

int Findings::report(Tool& tool, bool strict, const Json& extra) const {
    if (tool.out().json()) {
        Json document = extra;
        Json list = Json::array();
        for (const Finding& finding : m_found) {
            list.push_back(Json{{"code", finding.code},
                                {"severity", severityName(finding.severity)},
                                {"file", finding.file},
                                {"where", finding.where},
                                {"problem", finding.problem},
                                {"action", finding.action}});
        }
        document["findings"] = list;
        tool.out().document(document);
    } else {
        if (m_found.empty()) tool.out().line("nothing to report");
        for (const Finding& finding : m_found) {
            const std::string where = finding.where.empty() ? "" : " " + finding.where;
            tool.out().line(std::string(severityName(finding.severity)) + "[" + finding.code + "]: " + finding.file +
                            where + ": " +
                            finding.problem);
            tool.out().line("    " + finding.action);
        }
    }
    if (has(Severity::Error)) return 1;
    return strict && has(Severity::Warning) ? 1 : 0;
}

}  // namespace vkstool
