#include "module_stdout.h"

#include <fcntl.h>
#include <unistd.h>

#include "module_trace.h"

namespace vkstool {

FILE* takeStandardOutput() {
    fflush(stdout);
    const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (kept < 0) return stdout;
    FILE* tables = fdopen(kept, "w");
    if (tables == nullptr) {
        close(kept);
        return stdout;
    }
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        fclose(tables);
        return stdout;
    }
    // The module's lines now go to standard error; keep them in order with
    // the tool's own diagnostics there.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return tables;
}

std::string catchModuleOutput(const std::function<void()>& body) {
    collectModuleTrace();
    body();
    return collectModuleTrace();
}

}  // namespace vkstool
