/* A caller of the registrar written in C (c_registrar_caller.c). */
#ifndef VKS_TESTS_REGISTRAR_C_REGISTRAR_CALLER_H
#define VKS_TESTS_REGISTRAR_C_REGISTRAR_CALLER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Registers, looks up, enumerates, unregisters and releases through the C
 * function tables of a registrar from vksTestNewRegistrar.  Answers 0, or
 * the number of the first step that went wrong. */
int vksCCallerRoundTrip(void);

#ifdef __cplusplus
}
#endif

#endif
