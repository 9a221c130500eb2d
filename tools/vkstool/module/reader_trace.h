// Where the module's readers that the tool links in (the registration
// format, the INI library, the foundation's file writer) send their errors
// and warnings: they trace through a sink rather than through the module's
// trace writer, which stays inside libvksutils.so with its trace word.
#ifndef VKSTOOL_READER_TRACE_H
#define VKSTOOL_READER_TRACE_H

namespace vkstool {

// From here on their errors and warnings join the module's (module_trace.h):
// each reaches standard error once, whatever the trace-control file says;
// their detail lines only when the user's own trace word asks for them.
// Call before any of them runs.
void traceReadersToStandardError();

}  // namespace vkstool

#endif  // VKSTOOL_READER_TRACE_H
