#include "foundation/osdep/make_guid.h"

#include "foundation/osdep/guid_maker.h"
#include "foundation/osdep/mutex.h"

namespace zq {
namespace vyn {
namespace osdep {

GUID MakeGUID() {
    // s_lock guards s_maker.  Both are made by the first call and destroyed
    // when the module is unloaded.
    static Mutex s_lock;
    static GuidMaker s_maker;
    MutexHolder hold(s_lock);
    return s_maker.make();
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
