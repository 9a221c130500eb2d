// The names, defaults and limits of the registration file "vks.vkr" and of
// the product registration files merged into it.  Every section name, key
// and default the file-backed registrar writes or reads is named here once.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_LAYOUT_H
#define VKSUTILS_REGISTRATION_REGISTRATION_LAYOUT_H

#include <stdint.h>

namespace vks_registration {

// File names.
constexpr char k_RegistrationFileName[] = "vks.vkr";
constexpr char16_t k_RegistrationFileNameWide[] = u"vks.vkr";
constexpr char16_t k_ProductFilePattern[] = u"*.vkr";

// The folder of a previous installation, below the system directory, and the
// text by which a component file is known to belong to it.
constexpr char k_PreviousInstallationFolder[] = "Last";
constexpr char k_PreviousInstallationMarker[] = "/Last/";
// The folder on the board and the pattern of its dictionaries.
constexpr char16_t k_PreviousDictionariesFolderWide[] = u"/c/zq-rt/system/Last/";
constexpr char16_t k_PreviousDictionaryPatternWide[] = u"*.out";

// Sections.
constexpr char k_StoreSection[] = "ZUL";
constexpr char k_ComponentsSection[] = "ZULComponents";
constexpr char k_RegistrationSection[] = "Registration";
constexpr char k_ContentsSection[] = "VKRContentsSection";
// The MD5 digests of product files too recent for their stamps to tell a
// change apart: key the product's path as in "Registration", value 32
// lower-case hexadecimal digits (registration_stamp.h).
constexpr char k_DigestSection[] = "RegistrationDigest";

// Keys of the store's own section.
constexpr char k_ConfigFileKey[] = "ConfigFile";
constexpr char k_SchemaVersionKey[] = "SchemaVersion";
constexpr char k_CacheSizeKey[] = "CacheSize";

// Keys of a component's section.
constexpr char k_IdentifierKey[] = "Identifier";
constexpr char k_FileNameKey[] = "FileName";
constexpr char k_PrefixKey[] = "Prefix";
constexpr char k_FragmentRegisteredKey[] = "FragmentRegistered";
constexpr char k_LastInstalledSchemaVersionKey[] = "LastInstalledSchemaVersion";
constexpr char k_PnPKey[] = "PnP";
// An expert's binding classes (registrar/binding_classes.h reads them).
constexpr char k_BindingClassesKey[] = "BINDING_CLASSES";

// The store's configuration file: its bare name, the path stored by the
// defaults, and the text answered when none is stored.
constexpr char k_ConfigFileBareName[] = "config3.vks";
constexpr char16_t k_ConfigFileBareNameWide[] = u"config3.vks";
constexpr char16_t k_ConfigFileFallbackWide[] = u"c:\\zq-rt\\system\\config3.vks";

// The storage server's cache size when none is stored.
constexpr uint32_t k_DefaultCacheSize = 33554432;

// "FragmentRegistered" of a data dictionary that a merge brought in and that
// has not been acknowledged yet; 0 once it has.
constexpr uint32_t k_FragmentMerged = 23;

// Extensions given to a component file name that has none.
constexpr char k_DictionaryExtension[] = ".out";
constexpr char k_ExpertExtension[] = ".vke";

// Bounds on the copies the merge makes (terminator not counted): keys of the
// contents section, values of the contents section and of product files
// (completed file names included), the stamps of "Registration", and the
// identifiers and file names that change detection reads.
constexpr uint32_t k_ContentsKeyLimit = 79;
constexpr uint32_t k_ValueLimit = 1023;
constexpr uint32_t k_StampValueLimit = 255;
constexpr uint32_t k_PathLimit = 259;

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_LAYOUT_H
