// What ends a command early, and with which exit status.  A command either
// succeeds (0), meets a failure (1: the module answered a failure code, or a
// file of the tool's own could not be read or written), or was asked for
// something it cannot understand (2: a usage error, found before anything on
// disk is touched); `check` answers 3 when it found something at or above
// the level asked (--fail-on), having done all it was asked.
#ifndef VKSTOOL_FAILURE_H
#define VKSTOOL_FAILURE_H

#include <stdexcept>
#include <string>

#include "vksutils/vkstypes.h"

namespace vkstool {

enum ExitStatus : int { k_ExitSuccess = 0, k_ExitFailure = 1, k_ExitUsage = 2, k_ExitFindings = 3 };

// A command line that names something impossible: a root that does not
// exist, a GUID text that is not one, a level out of range.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The module answered a failure; the message names the call and the code.
class ModuleFailure : public std::runtime_error {
public:
    ModuleFailure(const std::string& call, HRESULT result);
    const std::string& call() const { return m_call; }
    HRESULT result() const { return m_result; }

private:
    std::string m_call;
    HRESULT m_result;
};

// Any other failure of the tool's work, such as a file it could not write.
class ToolFailure : public std::runtime_error {
public:
    explicit ToolFailure(const std::string& message) : std::runtime_error(message) {}
};

// A change of a file that did not reach the disk: the board path of the
// file and the system's reason (or what else is known of the cause).
class NotSaved : public ToolFailure {
public:
    NotSaved(const std::string& file, const std::string& cause)
        : ToolFailure("error: " + file + " was not written (" + cause + "): nothing was saved"),
          m_file(file),
          m_cause(cause) {}
    const std::string& file() const { return m_file; }
    const std::string& cause() const { return m_cause; }

private:
    std::string m_file;
    std::string m_cause;
};

// Throws ModuleFailure when the result is a failure code; answers it otherwise.
HRESULT check(HRESULT result, const char* call);

// The same for a call that makes a GUID through the platform's RPC module:
// a module that cannot be loaded, or has no UuidCreate, is told by the file
// the module looked for.
HRESULT checkGuidSource(HRESULT result, const char* call);

}  // namespace vkstool

#endif  // VKSTOOL_FAILURE_H
