/*
 * A data dictionary module, as small as one can be: the store loads it by
 * path when it starts (vksLoadDataDictionaries) and asks it for its name and
 * schema version.  One source serves every example dictionary; the build
 * gives each its name and version.
 */
#ifndef DICTIONARY_NAME
#error "DICTIONARY_NAME must name the dictionary"
#endif
#ifndef DICTIONARY_SCHEMA_VERSION
#error "DICTIONARY_SCHEMA_VERSION must give its schema version"
#endif

__attribute__((visibility("default"))) const char* vksDictionaryName(void) {
    return DICTIONARY_NAME;
}

__attribute__((visibility("default"))) unsigned vksDictionarySchemaVersion(void) {
    return DICTIONARY_SCHEMA_VERSION;
}
