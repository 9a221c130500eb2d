/* A module for the shared-library tests: one function, found by name while
 * the module is loaded. */

int vksSharedLibraryModuleAnswer(void);

int vksSharedLibraryModuleAnswer(void) { return 1904; }
