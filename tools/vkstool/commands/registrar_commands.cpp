// The registrar's commands on the command line.  Those that look show what
// the next start would build, merged in memory; those that change build the
// shared registrar first, which merges the product registration files into
// "vks.vkr" exactly as the store does when it starts.

#include <memory>

#include "component_filter.h"
#include "doctor_commands.h"
#include "registrar_commands.h"
#include "vkstool/module/registrar_session.h"

namespace vkstool {

namespace {

const char* k_Merges =
    "\nBuilds the registrar first, which merges new and changed product files into vks.vkr.";

std::string withMerge(const std::string& text) { return text + k_Merges; }

const char* k_Looks =
    "\nAs the next start would build it, merged in memory: nothing is written; a line on\n"
    "standard error says when vks.vkr lags behind.";

std::string looking(const std::string& text) { return text + k_Looks; }

}  // namespace

void addRegistrarCommands(CLI::App& app) {
    auto query = std::make_shared<ComponentQuery>();
    CLI::App* components = addCommand(app, "components",
                                      looking("the registered components as a table."),
                                      [query](Tool& tool) { listComponents(tool, *query); });
    addComponentFilters(*components, *query);

    auto which = std::make_shared<std::string>();
    CLI::App* component = addCommand(app, "component",
                                     looking("one component in full, with its string resources."),
                                     [which](Tool& tool) { showComponent(tool, *which); });
    component->add_option("ID-or-NAME", *which, "the component's identifier or its name")
        ->required();

    auto dryRun = std::make_shared<bool>(false);
    auto forced = std::make_shared<std::vector<std::string>>();
    CLI::App* merge = addCommand(
        app, "merge",
        "merge the product registration files (*.vkr) into vks.vkr and report which were new,\n"
        "changed, unchanged, gone, damaged or skipped, and which dictionaries now await\n"
        "acknowledgement.  Rewrites vks.vkr when a product was merged (and creates it when it\n"
        "is missing).  Exit status 1 when a product was not merged or lost a component.",
        [dryRun, forced](Tool& tool) { *dryRun ? runMergeDryRun(tool) : runMerge(tool, *forced); });
    CLI::Option* dryRunFlag = merge->add_flag(
        "--dry-run", *dryRun, "only show what the merge would do and warn of; write nothing");
    merge
        ->add_option(
            "--force", *forced,
            "merge this product file again whatever its stamp (a package that keeps file times);\n"
            "its name in the system directory, or its board path; may be repeated")
        ->type_name("PRODUCT")
        ->excludes(dryRunFlag);

    addCommand(
        app, "acknowledge",
        withMerge("acknowledge the dictionaries a merge brought in (ResetDDUpdatedFlags), as the\n"
                  "store does once their schema fragments are registered; rewrites vks.vkr."),
        [](Tool& tool) { acknowledge(tool); });

    auto bindingKind = std::make_shared<std::string>();
    auto bindingClass = std::make_shared<std::string>();
    CLI::App* binding = addCommand(app, "binding",
                                   looking("the experts that serve a binding class."),
                                   [bindingKind, bindingClass](Tool& tool) {
                                       listBinding(tool, *bindingKind, *bindingClass);
                                   });
    binding->add_option("KIND", *bindingKind, "object-expert or resource-expert")
        ->required()
        ->check(CLI::IsMember({"object-expert", "resource-expert"}));
    binding->add_option("CLASS-GUID", *bindingClass, "the binding class")->required();

    CLI::App* previous = addGroup(app, "previous",
                                  "the dictionaries of a previous installation, in Last/ of the\n"
                                  "system directory.");
    addCommand(*previous, "list", "list them; nothing is created or written",
               [](Tool& tool) { listPrevious(tool); });
    addCommand(
        *previous, "remove",
        withMerge("delete them, and then Last/vks.vkr; other files in Last/ stay (the folder is\n"
                  "created when it is missing)."),
        [](Tool& tool) { removePrevious(tool); });

    addCommand(
        app, "load-dictionaries",
        withMerge("load each registered data dictionary as a module, and unload it again, as the\n"
                  "store does when it starts; reports each."),
        [](Tool& tool) { loadDictionaries(tool); });
}

}  // namespace vkstool
