#include "saved_check.h"

#include <string.h>

#include "module_trace.h"
#include "vkstool/failure.h"
#include "write_watch.h"

namespace vkstool {

void beginSave() {
    collectModuleTrace();
    forgetRefusals();
}

std::string refusalCause(const std::string& otherwise) {
    const WriteRefusal refusal = lastRefusal();
    return refusal.cause != 0 ? strerror(refusal.cause) : otherwise;
}

bool writeRefused(const Tool& tool) {
    const WriteRefusal refusal = lastRefusal();
    return refusal.cause != 0 && refusal.hostPath.rfind(tool.hostSystemDirectory() + "/", 0) == 0;
}

void requireSaved(const Tool& tool, const std::string& changedFile) {
    if (!writeRefused(tool)) return;
    const WriteRefusal refusal = lastRefusal();
    const std::string directory = tool.hostSystemDirectory() + "/";
    const std::string name = refusal.hostPath.substr(directory.size());
    // Saves go through temporary files beside the file they replace.
    const bool temporary = name.find('$') != std::string::npos || name.find(".TMP") != std::string::npos ||
                           name.find(".tmp") != std::string::npos;
    const std::string file = temporary || name.empty() ? changedFile : std::string(k_SystemDirectory) + name;
    reportNotSaved(file, strerror(refusal.cause));
}

void reportNotSaved(const std::string& boardPath, const std::string& cause) {
    forgetErrorsAbout(boardPath);
    throw NotSaved(boardPath, cause);
}

void markNotSaved(Json& document, const std::string& boardPath, const std::string& cause) {
    forgetErrorsAbout(boardPath);
    document["saved"] = false;
    document["error"] = NotSaved(boardPath, cause).what() + strlen("error: ");
}

}  // namespace vkstool
