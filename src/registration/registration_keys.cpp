/*
 * Judges keys byte by byte, and cleans a text before it goes into a trace line.
 */
#include "registration/registration_keys.h"

#include <stdio.h>
#include <string.h>

#include "foundation/trace_sink.h"

namespace vks_registration {

bool isWritableKey(const char* key) {
    if (key == nullptr) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
    while (*p == ' ') ++p;
    // Testing after the leading spaces refuses "  [x" as well as "[x", and a key of spaces alone
    // as empty.
    if (*p == '\0' || *p == '[' || *p == ';') return false;
    for (; *p != '\0'; ++p) {
        // Read as unsigned, bytes from 0x80 up pass.
        if (*p < 0x20 || *p == 0x7F || *p == '=') return false;
    }
    return true;
}

void traceWarning(const char* format, const char* text) {
    // Control characters of the text would break the trace line in two.
    char shown[k_TraceLineCapacity];
    snprintf(shown, sizeof shown, "%s", text);
    for (char* p = shown; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) *p = '?';
    }
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, format, shown);
    VKS_SINK_TRACE(TRACE_WARNING, message);
}

}  // namespace vks_registration
