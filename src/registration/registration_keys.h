// Which texts can serve as keys of the registration file.  Keys are written
// as they are, never escaped or quoted, so a key that holds a line end, an
// "=" or another control character, or that begins with "[" or ";", would
// be read back as something else: another key, a section header or a
// comment.  The merge records no such key.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_KEYS_H
#define VKSUTILS_REGISTRATION_REGISTRATION_KEYS_H

namespace vks_registration {

bool isWritableKey(const char* key);

// Whether an entry set with IniSetString (quoted, escaped) can be written
// with the registration file's line width.  A value too long for its line
// is split into numbered pieces, but beside a key of more than 65
// characters no piece fits, and the writer then refuses the whole file: one
// such entry would keep every later change from reaching the disk.  The
// merge records no such entry.
bool fitsRegistrationLine(const char* key, const char* value);

// Traces a warning made with one "%s": the text, cut to fit the line, with
// each control character shown as "?".
void traceWarning(const char* format, const char* text);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_KEYS_H
