/*
 * Loads and unloads libvksutils.so in a loop, as a board loads and unloads
 * the module, and asks each load for its registrar through the C form of
 * the interfaces.  Compiled as C11.
 */
#include "module_reload_client.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "vksutils/vksutils.h"

typedef HRESULT (*GetRegistrarFunction)(IvksRegistrar** registrar);
typedef HRESULT (*FreeComponentFunction)(_vksComponent2* record);

static const GUID k_StoreDictionary = {
    0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};

/* One load: the registrar made twice over is one object, it knows the
 * store's own dictionary, and the callers' references go back; the
 * module's own reference stays. */
static int useRegistrar(void* module, IvksRegistrar** made, char* error, size_t errorSize) {
    GetRegistrarFunction get = (GetRegistrarFunction)dlsym(module, "vksGetRegistrar");
    FreeComponentFunction freeComponent =
        (FreeComponentFunction)dlsym(module, "vksutilsFreeComponent2");
    if (get == NULL || freeComponent == NULL) {
        snprintf(error, errorSize, "exported functions not found");
        return 0;
    }
    IvksRegistrar* first = NULL;
    IvksRegistrar* second = NULL;
    if (get(&first) != S_OK || get(&second) != S_OK || first == NULL || first != second) {
        snprintf(error, errorSize, "vksGetRegistrar did not hand out one registrar");
        return 0;
    }
    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    const HRESULT found = first->lpVtbl->GetComponent(first, k_StoreDictionary, &record);
    if (found == S_OK) freeComponent(&record);
    const ULONG afterSecond = second->lpVtbl->Release(second);
    const ULONG afterFirst = first->lpVtbl->Release(first);
    if (found != S_OK || afterSecond != 2 || afterFirst != 1) {
        snprintf(error, errorSize, "registrar answered %d, counts %u and %u", (int)found,
                 (unsigned)afterSecond, (unsigned)afterFirst);
        return 0;
    }
    *made = first;
    return 1;
}

int reloadModule(const char* libraryPath, int rounds, IvksRegistrar** leftBehind, char* error,
                 size_t errorSize) {
    for (int round = 0; round < rounds; ++round) {
        void* module = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
        if (module == NULL) {
            snprintf(error, errorSize, "round %d: dlopen: %s", round, dlerror());
            return round;
        }
        const int used = useRegistrar(module, &leftBehind[round], error, errorSize);
        dlclose(module);
        if (!used) return round;
        void* still = dlopen(libraryPath, RTLD_NOW | RTLD_NOLOAD);
        if (still != NULL) {
            dlclose(still);
            snprintf(error, errorSize, "round %d: the module stayed loaded", round);
            return round;
        }
    }
    return rounds;
}
