// A registration file that was read in part (IniWasReadInPart): the
// document holds only some of it, and the next write of the document would
// replace the file, losing the rest for good.  So before anything is written
// over it, the file as it is on disk is kept as "vks.vkr.bad"
// (foundation/osdep/bad_copy.h),
// with one error line that names both files.
#ifndef VKSUTILS_REGISTRAR_DIDEVUR_UNREAD_REGISTRATION_FILE_H
#define VKSUTILS_REGISTRAR_DIDEVUR_UNREAD_REGISTRATION_FILE_H

namespace vks_registration {

// Keeps the registration file at path (a path of the board), just read in
// part.  Answers whether the file may be written over: true when its copy is
// made, or when nothing is left to keep (it has gone, or is no longer a
// regular file); false when the copy could not be made.  Raises
// std::bad_alloc.
bool keepUnreadRegistrationFile(const char* path);

// Traces why a registration file that could not be kept is not written.
void traceUnreadRegistrationFileNotWritten(const char* path);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRAR_DIDEVUR_UNREAD_REGISTRATION_FILE_H
