// The texts that the registrar keeps for good.  Some expert modules go on
// using the name of a component (and a resource expert's pnp) after the
// registrar has let the component go, so those texts are never released
// (see CvksComponent::KeepsName).  Each one is put on a list that lives as
// long as the process instead of being dropped: memory kept on purpose then
// stays reachable, and the leak checker reports everything else that is lost
// without any suppression to tell the two apart.
#ifndef VKSUTILS_REGISTRAR_KEPT_TEXTS_H
#define VKSUTILS_REGISTRAR_KEPT_TEXTS_H

#include "vksutils/vkstypes.h"

// Records that text, a block of the module heap, is never released.  Null is
// ignored.  Safe from any thread.  When no room is left for the entry the
// text is kept all the same, only unlisted.
void KeepTextForGood(const WCHAR* text) noexcept;

#endif  // VKSUTILS_REGISTRAR_KEPT_TEXTS_H
