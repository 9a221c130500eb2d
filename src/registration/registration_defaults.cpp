#include "registration/registration_defaults.h"

#include "foundation/string_base.h"
#include "registration/component_section.h"
#include "registration/registration_layout.h"
#include "registration/store_settings.h"
#include "system_paths/system_paths.h"

namespace vks_registration {

using zq::vyn::NarrowString;

void applyRegistrationDefaults(IniHandle* document) {
    storeConfigurationPath(document, NarrowString(k_SystemDirectory) + k_ConfigFileBareName);
    storeNumberUnlessEqual(document, k_SchemaVersionKey, 0);

    const NarrowString fileName = NarrowString(k_SystemDirectory) + "vksdd.out";
    DictionarySection dictionary;
    dictionary.name = "vksdd";
    dictionary.identifier = k_StoreDictionaryIdentifier;
    dictionary.fileName = fileName.c_str();
    dictionary.prefix = "vk";
    writeDictionarySection(document, dictionary);
}

}  // namespace vks_registration
