/*
 * Finds out whether a module call's change reached the disk by reading the file again, and raises
 * NotSaved when it did not. beginSave belongs before the module call, since it clears the last
 * refusal; a require function follows the call and takes the cause from any refusal seen in
 * between.
 */
#include "saved_check.h"

#include <string.h>
#include <strings.h>

#include <optional>

#include "module_trace.h"
#include "plain_settings.h"
#include "vkstool/failure.h"
#include "write_watch.h"

namespace vkstool {

void beginSave() {
    collectModuleTrace();
    // Otherwise a refusal left from an earlier call could be given as the cause for this one.
    forgetRefusals();
}

std::string refusalCause(const std::string& otherwise) {
    const WriteRefusal refusal = lastRefusal();
    return refusal.cause != 0 ? strerror(refusal.cause) : otherwise;
}

std::optional<std::string> storedEntry(const std::string& boardPath, const std::string& section,
                                       const std::string& key) {
    return PlainSettings(boardPath).entry(section, key);
}

void requireUnsavedNamed(const Tool& tool, const std::string& boardPath, const std::string& section,
                         const std::string& key, const std::optional<std::string>& before) {
    const WriteRefusal refusal = lastRefusal();
    // The added "/" keeps "/sys2/a" from matching the directory "/sys", and rfind at position 0
    // tests the prefix only.
    if (refusal.cause == 0 || refusal.hostPath.rfind(tool.hostSystemDirectory() + "/", 0) != 0)
        return;
    // An entry absent both before and after counts as unchanged too, since two empty optionals
    // compare equal.
    if (storedEntry(boardPath, section, key) == before)
        reportNotSaved(boardPath, strerror(refusal.cause));
}

void requireStoredEntry(const std::string& boardPath, const std::string& section,
                        const std::string& key, const std::string& expected) {
    const std::optional<std::string> stored = storedEntry(boardPath, section, key);
    if (stored && strcasecmp(stored->c_str(), expected.c_str()) == 0) return;
    reportNotSaved(boardPath, refusalCause(stored ? "the file read back holds another " + key
                                                  : "the file read back holds no " + key));
}

void requireFileThere(const std::string& boardPath) {
    if (PlainSettings(boardPath).read() != FileRead::Missing) return;
    reportNotSaved(boardPath, refusalCause("the file is not there"));
}

void reportNotSaved(const std::string& boardPath, const std::string& cause) {
    forgetErrorsAbout(boardPath);
    throw NotSaved(boardPath, cause);
}

void markNotSaved(Json& document, const std::string& boardPath) {
    forgetErrorsAbout(boardPath);
    document["saved"] = false;
}

}  // namespace vkstool
