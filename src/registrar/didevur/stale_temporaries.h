// Temporary files that an interrupted write of the registration file left
// behind.  The INI writer creates "ini$$<n>.TMP" beside its target and
// renames it over the target when it is complete; a process killed in
// between leaves the temporary file, and each such death would take one
// more of the writer's 1000 names until no write could succeed.  None of
// them ever holds anything the registration file needs: a write that
// completed renamed its temporary file away.
#ifndef VKSUTILS_REGISTRAR_DIDEVUR_STALE_TEMPORARIES_H
#define VKSUTILS_REGISTRAR_DIDEVUR_STALE_TEMPORARIES_H

#include "foundation/string_base.h"

namespace vks_registration {

// Removes the writer's temporary files from a directory (given with its
// closing "/").  Errors are ignored: a file that cannot be removed stays.
void removeStaleTemporaries(const zq::vyn::WideString& directory);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRAR_DIDEVUR_STALE_TEMPORARIES_H
