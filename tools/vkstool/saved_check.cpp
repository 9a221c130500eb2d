/*
 * Tells whether a save reached the disk, from the module's traced errors and the last refused
 * write. beginSave comes before the save, the questions after it.
 */
#include "saved_check.h"

#include <string.h>

#include "failure.h"
#include "module_trace.h"
#include "write_watch.h"

namespace vkstool {

void beginSave() {
    collectModuleTrace();
    forgetRefusals();
}

bool saveRefused(const std::string& boardPath) { return errorMentions(boardPath); }

std::string refusalCause(const std::string& otherwise) {
    // A cause of 0 means no refusal is known, so the caller's text is used.
    const WriteRefusal refusal = lastRefusal();
    return refusal.cause != 0 ? strerror(refusal.cause) : otherwise;
}

void reportNotSaved(const std::string& boardPath, const std::string& cause) {
    forgetErrorsAbout(boardPath);
    throw NotSaved(boardPath, cause);
}

void markNotSaved(Json& document, const std::string& boardPath, const std::string& cause) {
    forgetErrorsAbout(boardPath);
    document["saved"] = false;
    // Skips the "error: " prefix, which the message must begin with.
    document["error"] = NotSaved(boardPath, cause).what() + strlen("error: ");
}

}  // namespace vkstool
