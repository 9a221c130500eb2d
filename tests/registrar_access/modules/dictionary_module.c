/*
 * A data dictionary for the registrar's tests: an ELF shared object named
 * *.out, as the board's dictionaries are.  When the test program offers the
 * hook below, the module tells it when it is loaded and unloaded, so that a
 * test sees that each dictionary was really loaded and let go again.  Built
 * once per name (DICTIONARY_NAME).
 */
extern void registrarTestDictionaryEvent(const char* name, int loaded) __attribute__((weak));

static void __attribute__((constructor)) dictionaryLoaded(void) {
    if (registrarTestDictionaryEvent) registrarTestDictionaryEvent(DICTIONARY_NAME, 1);
}

static void __attribute__((destructor)) dictionaryUnloaded(void) {
    if (registrarTestDictionaryEvent) registrarTestDictionaryEvent(DICTIONARY_NAME, 0);
}

int dictionaryModuleVersion(void) { return 1; }
