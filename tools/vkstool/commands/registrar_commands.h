// The commands over the registrar, each in a file of its own.
#ifndef VKSTOOL_REGISTRAR_COMMANDS_H
#define VKSTOOL_REGISTRAR_COMMANDS_H

#include <string>
#include <vector>

#include "vkstool/tool.h"

namespace vkstool {

struct ComponentQuery;
void listComponents(Tool& tool, const ComponentQuery& query);
void showComponent(Tool& tool, const std::string& idOrName);
void runMerge(Tool& tool, const std::vector<std::string>& forced);
void acknowledge(Tool& tool);
void listBinding(Tool& tool, const std::string& kind, const std::string& bindingClass);
void listPrevious(Tool& tool);
void removePrevious(Tool& tool);
void loadDictionaries(Tool& tool);

}  // namespace vkstool

#endif  // VKSTOOL_REGISTRAR_COMMANDS_H
