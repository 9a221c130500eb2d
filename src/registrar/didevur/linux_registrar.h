// The registrar that callers receive: the file-backed registrar with the
// component-file reader, expert registration and binding classes of this
// platform.  It has no data of its own.
#ifndef VKSUTILS_REGISTRAR_DIDEVUR_LINUX_REGISTRAR_H
#define VKSUTILS_REGISTRAR_DIDEVUR_LINUX_REGISTRAR_H

#include "registrar/didevur/didevur_registrar.h"

class CvksLinuxRegistrar : public CvksDidevurRegistrar {
public:
    // Constructs the file-backed registrar without initialising it, then
    // initialises it, so that the initialisation uses this class's
    // operations.  Raises std::bad_alloc when memory runs out.
    explicit CvksLinuxRegistrar(const WCHAR* path);
};

#endif  // VKSUTILS_REGISTRAR_DIDEVUR_LINUX_REGISTRAR_H
