/*
 * Redirects descriptor 1, which the module shares with the tool, either for the rest of the run or
 * around one call. Each function flushes stdout before moving the descriptor, so text already
 * buffered still goes to the old place.
 */
#include "module_stdout.h"

#include <fcntl.h>
#include <unistd.h>

namespace vkstool {

FILE* takeStandardOutput() {
    fflush(stdout);
    // Asks for descriptor 3 or higher, so the copy cannot take the number of a standard stream
    // that is closed.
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
    fflush(stdout);
    FILE* caught = tmpfile();
    const int saved = caught ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved < 0 || dup2(fileno(caught), STDOUT_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (caught) fclose(caught);
        body();
        return "";
    }
    struct Restore {
        int saved;
        // As a destructor this also runs when body throws. The flush comes first so that buffered
        // lines land in the caught file.
        ~Restore() {
            fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    };
    {
        Restore restore{saved};
        body();
    }
    std::string text;
    rewind(caught);
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, caught)) > 0) text.append(buffer, got);
    fclose(caught);
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
    return text;
}

}  // namespace vkstool
