// One root's store as its next start would build it, as a value two roots
// can be compared by: the product files and what the merge makes of them,
// the components with their kinds, identifiers, files and schema versions,
// the MD5 digest of each dictionary's file, the registration file's schema
// version and every key of the settings files.  The jar is left out: its
// identity and cookie are each controller's own.
#ifndef VKSTOOL_FLEET_ROOT_STATE_H
#define VKSTOOL_FLEET_ROOT_STATE_H

#include "vkstool/output/output.h"
#include "vkstool/tool.h"

namespace vkstool {

// The state of the tool's root, read without writing anything:
//   {"products": {FILE: STATE}, "store_schema_version": TEXT|null,
//    "components": {NAME: {"kind", "identifier", "file", "schema_version"}},
//    "digests": {NAME: MD5|"missing"}, "settings": {"FILE [SECTION] KEY": VALUE}}
Json rootState(Tool& tool);

// The MD5 digest of a host file in hexadecimal, or "missing" when it
// cannot be read.
std::string fileDigest(const std::string& hostPath);

}  // namespace vkstool

#endif  // VKSTOOL_FLEET_ROOT_STATE_H
