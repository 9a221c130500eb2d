#include "registrar/didevur/registration_keys.h"

#include <stdio.h>

#include "frame/trace.h"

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

void traceWarning(const char* format, const char* text) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, format, text);
    VKS_TRACE(TRACE_WARNING, message);
}

}  // namespace vks_registration
