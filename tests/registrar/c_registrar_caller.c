/* A C caller of the registrar: what another module of the store written in C
 * does with the interfaces, step by step. */
#include "registrar/c_registrar_caller.h"

#include <string.h>

#include "registrar/test_registrar.h"
#include "vksutils/vksutils.h"

static int sameText(const WCHAR* a, const char* b) {
    while (*a != 0 && *a == (WCHAR)(unsigned char)*b) {
        ++a;
        ++b;
    }
    return *a == 0 && *b == 0;
}

static void setText(WCHAR* out, const char* text) {
    while (*text != 0) *out++ = (WCHAR)(unsigned char)*text++;
    *out = 0;
}

int vksCCallerRoundTrip(void) {
    static const GUID first = {0x10, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    static const GUID second = {0x80000000u, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    WCHAR name[16];
    WCHAR fileName[32];
    WCHAR prefix[4];
    _vksComponent2 record;
    _vksComponent2 found;
    _vksComponent2 batch[3];
    IvksRegistrar2* registrar;
    IvksRegistrar* plain = NULL;
    IvksEnumComponent* enumerator = NULL;
    ULONG fetched = 0;
    HRESULT hr;

    registrar = vksTestNewRegistrar();
    if (registrar == NULL) return 1;

    /* The same object answers as IvksRegistrar, with one more reference. */
    if (registrar->lpVtbl->QueryInterface(registrar, &IID_IvksRegistrar, (void**)&plain) != S_OK ||
        (void*)plain != (void*)registrar) {
        return 2;
    }
    if (plain->lpVtbl->Release(plain) != 1) return 3;

    memset(&record, 0, sizeof record);
    record.size = VKS_COMPONENT2_SIZE;
    record.revision = 2;
    record.type = vksDataDictionary;
    setText(name, "dictionary");
    setText(fileName, "/c/zq-rt/system/dd.out");
    setText(prefix, "dd");
    record.name = name;
    record.fileName = fileName;
    record.detail.dictionary.prefix = prefix;
    record.detail.dictionary.schemaVersion = 7;
    record.identifier = second;
    if (registrar->lpVtbl->RegisterComponent(registrar, &record) != S_OK) return 4;
    record.identifier = first;
    record.type = vksObjectExpert;
    record.detail.expert.value1 = 11;
    record.detail.expert.value2 = 12;
    setText(name, "expert");
    if (registrar->lpVtbl->RegisterComponent(registrar, &record) != S_OK) return 5;

    /* The registrar kept copies: the caller's buffers may change. */
    setText(name, "changed");
    if (registrar->lpVtbl->GetComponent(registrar, second, &found) != S_OK) return 6;
    if (!sameText(found.name, "dictionary") || !sameText(found.detail.dictionary.prefix, "dd") ||
        found.detail.dictionary.schemaVersion != 7 || found.size != VKS_COMPONENT2_SIZE) {
        return 7;
    }
    if (found.name == name || vksutilsFreeComponent2(&found) != S_OK) return 8;

    /* Only the dictionary is enumerated when dictionaries are asked for. */
    if (registrar->lpVtbl->EnumComponents(registrar, vksDataDictionary, &enumerator) != S_OK) {
        return 9;
    }
    hr = enumerator->lpVtbl->Next(enumerator, 3, batch, &fetched);
    if (hr != S_FALSE || fetched != 1 || !sameText(batch[0].name, "dictionary")) return 10;
    vksutilsFreeComponent2(&batch[0]);
    if (enumerator->lpVtbl->Reset(enumerator) != S_OK) return 11;
    if (enumerator->lpVtbl->Skip(enumerator, 1) != E_NOTIMPL) return 12;

    /* Unregistered after the snapshot: skipped. */
    if (registrar->lpVtbl->UnregisterComponent(registrar, second) != S_OK) return 13;
    hr = enumerator->lpVtbl->Next(enumerator, 1, batch, &fetched);
    if (hr != S_FALSE || fetched != 0) return 14;

    /* The enumerator holds the registrar: it goes with the last of the two. */
    if (registrar->lpVtbl->Release(registrar) != 1) return 15;
    if (enumerator->lpVtbl->Release(enumerator) != 0) return 16;
    return 0;
}
