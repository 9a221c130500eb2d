// A line on standard error for a person reading a table: what the disk does
// not show yet, or what the next call would do.  A JSON answer says it in
// its own fields instead.
#ifndef VKSTOOL_PERSON_NOTE_H
#define VKSTOOL_PERSON_NOTE_H

#include <string>

#include "vkstool/tool.h"

namespace vkstool {

void notePerson(Tool& tool, const std::string& text);

}  // namespace vkstool

#endif  // VKSTOOL_PERSON_NOTE_H
