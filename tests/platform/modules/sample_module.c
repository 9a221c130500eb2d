/* A module for the loader's tests: one function, found by name once the
 * module is loaded. */

int zqrtSampleModuleAnswer(void);

int zqrtSampleModuleAnswer(void) { return 42; }
