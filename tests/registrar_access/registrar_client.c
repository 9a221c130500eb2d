/*
 * The C client of the registrar (registrar_client.h).  Compiled as C11.
 */
#include "registrar_client.h"

#include <stddef.h>
#include <string.h>

/* Copies text into a buffer of CLIENT_TEXT_CAPACITY chars. Null text gives an empty string, and
   longer text is cut. */
static void narrowInto(const WCHAR* text, char* out) {
    size_t i = 0;
    if (text != NULL) {
        /* Stops one short of the capacity, so the terminator below still fits after a cut. */
        for (; text[i] != 0 && i + 1 < CLIENT_TEXT_CAPACITY; ++i) {
            /* Units up to 0xFF keep their value in one char; a larger one, such as 0x20AC, becomes
               a question mark. */
            out[i] = (char)(text[i] <= 0xFF ? text[i] : '?');
        }
    }
    out[i] = '\0';
}

/* A module-heap copy of narrow text, widened; the registrar copies what it
 * keeps, so the client frees it afterwards. */
static WCHAR* widen(const char* text) {
    size_t n = strlen(text);
    WCHAR* wide = (WCHAR*)vksAlloc((uint32_t)((n + 1) * sizeof(WCHAR)));
    if (wide == NULL) return NULL;
    /* Runs up to and including n, so the terminator is copied too. The cast keeps a char such as
       0xE9 at 0x00E9 where char is signed, instead of extending its sign. */
    for (size_t i = 0; i <= n; ++i) wide[i] = (unsigned char)text[i];
    return wide;
}

/* Copies a record into the client's fixed-size form. The texts are copied, not pointed to, so the
   caller can free the record straight afterwards. */
static void fromRecord(const _vksComponent2* record, ClientComponent* component) {
    /* Fields that do not apply to the record's type stay zero or empty. */
    memset(component, 0, sizeof *component);
    component->revision = record->revision;
    component->type = record->type;
    component->identifier = record->identifier;
    narrowInto(record->name, component->name);
    narrowInto(record->fileName, component->fileName);
    /* The type decides which part of detail is read; both kinds share detailText, for the prefix
       or for pnp. */
    if (record->type == vksDataDictionary) {
        narrowInto(record->detail.dictionary.prefix, component->detailText);
        component->schemaVersion = record->detail.dictionary.schemaVersion;
        component->fragmentRegistered = record->detail.dictionary.fragmentRegistered;
        component->lastInstalledSchemaVersion =
            record->detail.dictionary.lastInstalledSchemaVersion;
    } else if (record->type == vksResourceExpert) {
        narrowInto(record->detail.resource.pnp, component->detailText);
    }
}

ULONG clientAddRef(IvksRegistrar* registrar) { return registrar->lpVtbl->AddRef(registrar); }

ULONG clientRelease(IvksRegistrar* registrar) { return registrar->lpVtbl->Release(registrar); }

/* Walks the enumerator one record at a time and checks its answers on the way. Returns the number
   of components, or -1 when a call fails or an answer does not fit. */
int clientListComponents(IvksRegistrar* registrar, _vksComponentType type,
                         ClientComponent* components, int capacity) {
    IvksEnumComponent* enumerator = NULL;
    if (FAILED(registrar->lpVtbl->EnumComponents(registrar, type, &enumerator))) return -1;
    int count = 0;
    int good = 1;
    for (;;) {
        _vksComponent2 record;
        /* A value Next must overwrite: at the end of the list it has to report 0 fetched,
           otherwise the whole listing counts as bad. */
        ULONG fetched = 99;
        memset(&record, 0, sizeof record);
        const HRESULT hr = enumerator->lpVtbl->Next(enumerator, 1, &record, &fetched);
        if (hr == S_FALSE) {
            if (fetched != 0) good = 0;
            break;
        }
        if (hr != S_OK || fetched != 1 || record.type != type) {
            good = 0;
            break;
        }
        /* Counting goes on past the capacity: with room for 2 and 5 components, 2 are filled and 5
           is returned. */
        if (count < capacity) fromRecord(&record, &components[count]);
        ++count;
        /* The record's texts belong to the client, so each round frees its own before the next
           record is fetched. */
        vksutilsFreeComponent2(&record);
    }
    enumerator->lpVtbl->Release(enumerator);
    return good ? count : -1;
}

HRESULT clientGetComponent(IvksRegistrar* registrar, GUID identifier, ClientComponent* component) {
    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    const HRESULT hr = registrar->lpVtbl->GetComponent(registrar, identifier, &record);
    if (hr == S_OK) {
        fromRecord(&record, component);
        vksutilsFreeComponent2(&record);
    }
    return hr;
}

HRESULT clientRegisterExpert(IvksRegistrar* registrar, _vksComponentType type, const char* name,
                             GUID identifier, const char* fileName, const char* pnp) {
    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    record.size = VKS_COMPONENT2_SIZE;
    record.revision = 3;
    record.type = type;
    record.identifier = identifier;
    record.name = widen(name);
    record.fileName = widen(fileName);
    if (type == vksResourceExpert && pnp != NULL) record.detail.resource.pnp = widen(pnp);
    const HRESULT hr = registrar->lpVtbl->RegisterComponent(registrar, &record);
    vksutilsFreeComponent2(&record);
    return hr;
}

HRESULT clientComponentsForBindingClass(IvksRegistrar* registrar, _vksComponentType type,
                                        GUID bindingClass, GUID* identifiers, int capacity,
                                        ULONG* count) {
    IvksDynamicRegistrar* dynamic = NULL;
    HRESULT hr =
        registrar->lpVtbl->QueryInterface(registrar, &IID_IvksDynamicRegistrar, (void**)&dynamic);
    if (FAILED(hr)) return hr;
    GUID* found = NULL;
    hr = dynamic->lpVtbl->GetComponentsForBindingClass(dynamic, type, bindingClass, count, &found);
    if (SUCCEEDED(hr)) {
        for (ULONG i = 0; i < *count && (int)i < capacity; ++i) identifiers[i] = found[i];
        vksFree(found);
    }
    dynamic->lpVtbl->Release(dynamic);
    return hr;
}

/* Narrows at most capacity paths into the caller's array, while count gives the full number found.
   If the interface is not there, count is left untouched. */
HRESULT clientPreviousDictionaries(IvksRegistrar* registrar, const _vksStartupOptions* options,
                                   char (*paths)[CLIENT_TEXT_CAPACITY], int capacity,
                                   ULONG* count) {
    IvksDowngradeRegistrar* downgrade = NULL;
    HRESULT hr = registrar->lpVtbl->QueryInterface(registrar, &IID_IvksDowngradeRegistrar,
                                                   (void**)&downgrade);
    if (FAILED(hr)) return hr;
    WCHAR** found = NULL;
    *count = 0;
    hr = downgrade->lpVtbl->GetPreviousDictionaries(downgrade, options, count, &found);
    /* A success may come without an array, so the pointer is tested before the walk. */
    if (SUCCEEDED(hr) && found != NULL) {
        /* Goes through every entry, even those beyond the capacity, because each path is a
           separate allocation that has to be freed before the array. */
        for (ULONG i = 0; i < *count; ++i) {
            if ((int)i < capacity) narrowInto(found[i], paths[i]);
            vksFree(found[i]);
        }
        vksFree(found);
    }
    downgrade->lpVtbl->Release(downgrade);
    return hr;
}

HRESULT clientRemovePreviousDictionaries(IvksRegistrar* registrar,
                                         const _vksStartupOptions* options) {
    IvksDowngradeRegistrar* downgrade = NULL;
    HRESULT hr = registrar->lpVtbl->QueryInterface(registrar, &IID_IvksDowngradeRegistrar,
                                                   (void**)&downgrade);
    if (FAILED(hr)) return hr;
    hr = downgrade->lpVtbl->RemovePreviousDictionaries(downgrade, options);
    /* The result is already kept in hr, and the interface reference is given back on success and
       failure alike. */
    downgrade->lpVtbl->Release(downgrade);
    return hr;
}
