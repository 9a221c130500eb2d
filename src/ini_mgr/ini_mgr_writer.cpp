// The saved form of the INI manager's document: for each section in name
// order its header line, then one line per entry in key order, quoted
// entries with their double quotes.  Lines end with a single line feed.

#include "ini_mgr/dialect/ini_mgr_document.h"

std::string iniMgrWrite(const IniMgrSections& sections) {
    std::string text;
    for (const auto& section : sections) {
        text += '[';
        text += section.first;
        text += "]\n";
        for (const auto& entry : section.second) {
            text += entry.first;
            text += " = ";
            if (entry.second.quoted) {
                text += '"';
                text += entry.second.value;
                text += '"';
            } else {
                text += entry.second.value;
            }
            text += '\n';
        }
    }
    return text;
}
