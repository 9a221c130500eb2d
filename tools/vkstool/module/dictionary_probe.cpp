#include "dictionary_probe.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <regex>

namespace vkstool {

std::string whyModuleDoesNotLoad(const std::string& hostPath) {
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0) return "no such file";
    if (!S_ISREG(info.st_mode)) return "not a loadable module (not a regular file)";
    // As the module loads it: every symbol bound now, so that a missing one
    // is named here rather than when the store first calls it.
    void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        dlclose(handle);
        return "";
    }
    const char* error = dlerror();
    const std::string reason = error ? error : "the loader gave no reason";
    std::smatch match;
    if (std::regex_search(reason, match, std::regex("undefined symbol: (\\S+)")))
        return "a missing entry point: " + match[1].str();
    // The loader's message begins with the host path, which the user did
    // not name; keep what follows it.
    const std::string prefix = hostPath + ": ";
    return "not a loadable module (" +
           (reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason) + ")";
}

}  // namespace vkstool
