/*
 * The module loaded and unloaded in a loop by a caller written in C.
 */
#ifndef VKS_TESTS_REGISTRAR_ACCESS_RELOAD_MODULE_RELOAD_CLIENT_H
#define VKS_TESTS_REGISTRAR_ACCESS_RELOAD_MODULE_RELOAD_CLIENT_H

#include <stddef.h>

#include "vksutils/vksregistrar.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the module, gets its registrar twice, checks it and gives the
 * callers' references back, unloads the module and checks it is gone; as
 * many rounds as asked.  leftBehind[round] receives each load's registrar,
 * which the module keeps for good and so leaves behind when it goes.
 * Answers the number of rounds completed; error says why it stopped
 * early. */
int reloadModule(const char* libraryPath, int rounds, IvksRegistrar** leftBehind, char* error,
                 size_t errorSize);

#ifdef __cplusplus
}
#endif

#endif /* VKS_TESTS_REGISTRAR_ACCESS_RELOAD_MODULE_RELOAD_CLIENT_H */
