// The data dictionaries of a previous installation.
//
// When the store is upgraded or downgraded, the dictionaries of the earlier
// installation lie in "Last/" of the system directory, beside that
// installation's registration file.  The storage service lists them, carries
// its data over, and then removes them.  This module only lists and deletes
// files there; it never fills the folder.  Every call looks at the disk
// anew and takes no lock: two tasks that remove at once may both try to
// delete one file, and the one that loses is told E_FAIL.
#ifndef VKSUTILS_REGISTRAR_PREVIOUS_DICTIONARIES_H
#define VKSUTILS_REGISTRAR_PREVIOUS_DICTIONARIES_H

#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "registration/registration_layout.h"
#include "vksutils/vkstypes.h"

typedef zq::vyn::Vector<zq::vyn::WideString> PathList;

// The folder and the pattern of its dictionaries; its registration file has
// the name of the current one.
constexpr const char16_t* k_PreviousDictionariesFolder =
    vks_registration::k_PreviousDictionariesFolderWide;
constexpr const char16_t* k_PreviousDictionaryPattern =
    vks_registration::k_PreviousDictionaryPatternWide;

// Appends the full path of every "*.out" of the folder (case-sensitive, in
// the order the directory gives them) after making the folder when it is
// missing; a folder that cannot be made for want of access is no error.
// S_OK when the list is not empty afterwards, S_FALSE when it is.  When the
// folder cannot be made for any other reason (a file stands in its place),
// E_FAIL and the list is left as it was.  An exhausted heap raises.
HRESULT listPreviousDictionaries(PathList& list);

// Hands the list to a caller: *count its size and, when it is not empty,
// *paths a new array of new copies of the paths, all from the module heap.
// When memory runs out nothing stays allocated and the answer is
// E_OUTOFMEMORY; otherwise the answer is `listed`.
HRESULT handOutPreviousDictionaries(const PathList& list, HRESULT listed, ULONG* count,
                                    WCHAR*** paths);

// Deletes every listed file, then, when all went and there was at least
// one, the previous registration file (whose absence is no error).  A file
// that cannot be deleted makes the answer E_FAIL after every other one was
// tried, and keeps the registration file; an empty list answers `listed`
// (S_FALSE) and touches nothing.
HRESULT removePreviousDictionaryFiles(const PathList& list, HRESULT listed);

#endif  // VKSUTILS_REGISTRAR_PREVIOUS_DICTIONARIES_H
