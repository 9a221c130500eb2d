// Which texts can serve as keys of the registration file.  Keys are written
// as they are, never escaped or quoted, so a key that holds a line end, an
// "=" or another control character, or that begins with "[" or ";", would
// be read back as something else: another key, a section header or a
// comment.  The merge records no such key.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_KEYS_H
#define VKSUTILS_REGISTRATION_REGISTRATION_KEYS_H

namespace vks_registration {

bool isWritableKey(const char* key);

// Traces a warning made with one "%s": the text, cut to fit the line, with
// each control character shown as "?".
void traceWarning(const char* format, const char* text);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_KEYS_H
