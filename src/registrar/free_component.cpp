// vksutilsFreeComponent2: how a caller gives back the strings of a record
// that the registrar filled.

#include "registrar/component_record.h"
#include "vksutils/vksutils.h"

extern "C" HRESULT vksutilsFreeComponent2(_vksComponent2* record) {
    ReleaseComponentRecord(record);
    return S_OK;
}
