#include "registration/registration_keys.h"

#include <stdio.h>
#include <string.h>

#include "foundation/trace_sink.h"

namespace vks_registration {

bool isWritableKey(const char* key) {
    if (key == nullptr) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
    while (*p == ' ') ++p;
    if (*p == '\0' || *p == '[' || *p == ';') return false;
    for (; *p != '\0'; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '=') return false;
    }
    return true;
}

bool fitsRegistrationLine(const char* key, const char* value) {
    // The registration file's line width, and what a quoted piece needs
    // besides its text: " Line", four digits, " = " and two quotes.
    constexpr size_t k_LineWidth = 80;
    constexpr size_t k_PieceOverhead = 14;
    const size_t keyLength = strlen(key);
    if (keyLength + k_PieceOverhead < k_LineWidth) return true;
    size_t escaped = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        if (*p == '"' || *p == '\\' || *p == '\t' || *p == '\n') {
            escaped += 2;
        } else if (*p < 0x20 || *p == 0x7F) {
            escaped += 4;
        } else {
            escaped += 1;
        }
    }
    return keyLength + 3 + escaped + 2 <= k_LineWidth;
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
