#include "foundation/osdep/path_system_text.h"

#include "foundation/exception.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path_detail {

NarrowString systemText(const WideString& path) {
    NarrowString text;
    if (!toSystemText(path, text)) VYN_RAISE(exception::InvalidArgument);
    return text;
}

}  // namespace path_detail
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
