// The names in the merged registration file that the resource reader relies
// on: the file itself, the list of component sections, and the entry of each
// component section that holds the path of its file.
#ifndef VKSUTILS_API_REGISTRATION_FILE_NAMES_H
#define VKSUTILS_API_REGISTRATION_FILE_NAMES_H

constexpr char k_RegistrationFileName[] = "vks.vkr";
constexpr char k_ComponentsSection[] = "ZULComponents";
constexpr char k_FileNameKey[] = "FileName";

// The folder of a previous installation, below the system directory, and the
// text by which a component file is known to belong to it.
constexpr char k_PreviousInstallationFolder[] = "Last";
constexpr char k_PreviousInstallationMarker[] = "/Last/";

#endif  // VKSUTILS_API_REGISTRATION_FILE_NAMES_H
