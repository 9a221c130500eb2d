// previous list|remove: the data dictionaries of the installation before an
// upgrade or downgrade, in the folder Last/ of the system directory.

#include "registrar_commands.h"
#include "foundation/osdep/path.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
#include "vkstool/module/registrar_session.h"
#include "vkstool/module/wide_text.h"
#include "vksutils/vksguids.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

std::vector<std::string> previousDictionaries(IvksDowngradeRegistrar* downgrade) {
    ULONG count = 0;
    WCHAR** paths = nullptr;
    check(downgrade->GetPreviousDictionaries(nullptr, &count, &paths), "GetPreviousDictionaries");
    ModuleBlock<WCHAR*> array(paths);
    std::vector<std::string> list;
    for (ULONG i = 0; i < count && paths != nullptr; ++i) list.push_back(takeText(paths[i]));
    return list;
}

void report(Tool& tool, const char* key, const std::vector<std::string>& paths,
            const std::string& empty) {
    Answer answer;
    answer.json = Json{{key, paths}};
    if (paths.empty()) answer.line(empty);
    for (const std::string& path : paths) answer.line(path);
    tool.answer(answer);
}

}  // namespace

// The files the module would list, found as it finds them, but without the
// registrar (whose building merges into vks.vkr) and without making the
// folder when it is missing.
void listPrevious(Tool& tool) {
    tool.requireSystemDirectory();
    zq::vyn::WideString pattern(vks_registration::k_PreviousDictionariesFolderWide);
    pattern += vks_registration::k_PreviousDictionaryPatternWide;
    std::vector<std::string> paths;
    for (const zq::vyn::WideString& found : zq::vyn::osdep::path::findFiles(pattern))
        paths.push_back(narrow(found.c_str()));
    report(tool, "previous_dictionaries", paths, "no dictionaries of a previous installation");
}

void removePrevious(Tool& tool) {
    tool.requireSystemDirectory();
    Registrar registrar;
    Held<IvksDowngradeRegistrar> downgrade(registrar.query<IvksDowngradeRegistrar>(
        IID_IvksDowngradeRegistrar, "QueryInterface(IvksDowngradeRegistrar)"));
    const std::vector<std::string> listed = previousDictionaries(downgrade.get());
    check(downgrade->RemovePreviousDictionaries(nullptr), "RemovePreviousDictionaries");
    report(tool, "removed", listed, "no dictionaries of a previous installation to remove");
}

}  // namespace vkstool
