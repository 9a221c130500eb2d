// Mounts that only the calling process and its children see: a user and
// mount namespace of its own, in which the caller is root over its own ids,
// so that a test can mount a read-only bind or a small tmpfs without being
// root.  For children forked for the purpose: the namespace stays theirs.
#ifndef VKS_TESTS_SUPPORT_PRIVATE_MOUNT_H
#define VKS_TESTS_SUPPORT_PRIVATE_MOUNT_H

#include <string>

namespace vks_test {

// Enters the namespaces and keeps mounts made in them from propagating;
// false where the system or an emulator has no such namespaces.
bool enterPrivateMountNamespace();

// Mounts the host directory read-only over itself: what it holds stays
// readable at the same place, and nothing in it can be changed.  Inside the
// namespace only; whether it worked.
bool mountReadOnly(const std::string& directory);

// Mounts a tmpfs with the given options ("size=64k") on directory, in the
// namespaces entered above; whether it could.
bool mountTmpfs(const std::string& directory, const char* options);

// Writes a file at path until a write finds no room; whether it did.
bool fillFileSystem(const std::string& path);

// Makes empty files named prefix0, prefix1, ... until no inode is left;
// whether it came to that.
bool useAllInodes(const std::string& prefix);

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_PRIVATE_MOUNT_H
