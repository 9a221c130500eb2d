/*
 * A client of the registrar written in C: it reaches the registrar only
 * through the exported functions and the C form of the interfaces, as the
 * store's other modules do.  Texts come back as narrow copies in the
 * client's own buffers, and every string and interface the module hands
 * out is released before a function returns.
 */
#ifndef VKS_TESTS_REGISTRAR_ACCESS_REGISTRAR_CLIENT_H
#define VKS_TESTS_REGISTRAR_ACCESS_REGISTRAR_CLIENT_H

#include "vksutils/vksregistrarex.h"
#include "vksutils/vksutils.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLIENT_TEXT_CAPACITY 300

typedef struct ClientComponent {
    uint32_t revision;
    _vksComponentType type;
    GUID identifier;
    char name[CLIENT_TEXT_CAPACITY];
    char fileName[CLIENT_TEXT_CAPACITY];
    /* A resource expert's pnp, a dictionary's prefix; empty otherwise. */
    char detailText[CLIENT_TEXT_CAPACITY];
    uint32_t schemaVersion;
    uint32_t fragmentRegistered;
    uint32_t lastInstalledSchemaVersion;
} ClientComponent;

ULONG clientAddRef(IvksRegistrar* registrar);
ULONG clientRelease(IvksRegistrar* registrar);

/* The components of one type in enumeration order: their number, or -1
 * when the enumeration fails or a record is not what Next promised. */
int clientListComponents(IvksRegistrar* registrar, _vksComponentType type,
                         ClientComponent* components, int capacity);

HRESULT clientGetComponent(IvksRegistrar* registrar, GUID identifier, ClientComponent* component);

/* Registers an expert from narrow texts; pnp only for a resource expert. */
HRESULT clientRegisterExpert(IvksRegistrar* registrar, _vksComponentType type, const char* name,
                             GUID identifier, const char* fileName, const char* pnp);

/* GetComponentsForBindingClass through IvksDynamicRegistrar; at most
 * capacity identifiers are copied out, *count is what the registrar said. */
HRESULT clientComponentsForBindingClass(IvksRegistrar* registrar, _vksComponentType type,
                                        GUID bindingClass, GUID* identifiers, int capacity,
                                        ULONG* count);

/* Through IvksDowngradeRegistrar. */
HRESULT clientPreviousDictionaries(IvksRegistrar* registrar, const _vksStartupOptions* options,
                                   char (*paths)[CLIENT_TEXT_CAPACITY], int capacity, ULONG* count);
HRESULT clientRemovePreviousDictionaries(IvksRegistrar* registrar,
                                         const _vksStartupOptions* options);

#ifdef __cplusplus
}
#endif

#endif /* VKS_TESTS_REGISTRAR_ACCESS_REGISTRAR_CLIENT_H */
