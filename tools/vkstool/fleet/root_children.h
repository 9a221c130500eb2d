// Looking at several system roots from one command.  The module fixes its
// root and its trace word once per process and never lets go of the shared
// registrar, so each root is looked at by a forked child of its own, which
// chooses that root before anything of the module runs; the parent never
// touches the module.  A fork without an exec: the tool runs as well under
// an emulator, where the tool's own file could not be started again.
#ifndef VKSTOOL_FLEET_ROOT_CHILDREN_H
#define VKSTOOL_FLEET_ROOT_CHILDREN_H

#include <functional>
#include <string>
#include <vector>

namespace vkstool {

// How one child ended and what it wrote.
struct RootRun {
    std::string root;
    int status = 1;   // its exit status; 1 when it crashed
    int signal = 0;   // the signal that ended it, 0 when it exited
    std::string out;  // its standard output
    std::string err;  // its standard error
    bool crashed() const { return signal != 0; }
};

// The work a child does for its root; its answer is the child's exit status.
using RootWork = std::function<int(const std::string& root)>;

// Runs `work` for each root, at most `parallel` children at once, and
// answers their runs in the order of the roots.  Every child is waited for
// before this returns; a child that cannot be started counts as failed.
std::vector<RootRun> runPerRoot(const std::vector<std::string>& roots, const RootWork& work,
                                unsigned parallel);

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace vkstool

#endif  // VKSTOOL_FLEET_ROOT_CHILDREN_H
