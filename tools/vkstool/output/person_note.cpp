#include "person_note.h"

#include <cstdio>

#include "printable_text.h"

namespace vkstool {

void notePerson(Tool& tool, const std::string& text) {
    if (tool.out().json()) return;
    // After what the table printed so far, so that the two read in order.
    tool.out().flush();
    std::fprintf(stderr, "vkstool: %s\n", printable(text).c_str());
}

}  // namespace vkstool
