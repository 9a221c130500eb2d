/*
 * Gets the shared registrar and lists the registered data dictionaries, the
 * way a module of the store does when it starts.  Getting the registrar for
 * the first time in a process merges the product registration files of the
 * system directory into vks.vkr.
 *
 *   cc list_dictionaries.c $(pkg-config --cflags --libs vksutils) -o list_dictionaries
 *   ZQRT_ROOT=build/demo-root ./list_dictionaries
 *
 * Who frees what: the registrar is released with its Release, and so is the
 * enumerator; each record's strings with vksutilsFreeComponent2 (the record
 * itself is the caller's).
 */
#include <stdio.h>

#include <vksutils/vksutils.h>

static void printWide(const WCHAR* text) {
    for (; text != NULL && *text != 0; ++text) putchar(*text < 0x80 ? (int)*text : '?');
}

int main(void) {
    IvksRegistrar* registrar = NULL;
    HRESULT result = vksGetRegistrar(&registrar);
    if (FAILED(result)) {
        fprintf(stderr, "vksGetRegistrar answered 0x%08X\n", (unsigned)result);
        return 1;
    }

    IvksEnumComponent* dictionaries = NULL;
    result = registrar->lpVtbl->EnumComponents(registrar, vksDataDictionary, &dictionaries);
    if (FAILED(result)) {
        fprintf(stderr, "EnumComponents answered 0x%08X\n", (unsigned)result);
        registrar->lpVtbl->Release(registrar);
        return 1;
    }

    _vksComponent2 record;
    ULONG fetched = 0;
    while (dictionaries->lpVtbl->Next(dictionaries, 1, &record, &fetched) == S_OK && fetched == 1) {
        printWide(record.name);
        printf(" schema %u: ", (unsigned)record.detail.dictionary.schemaVersion);
        printWide(record.fileName);
        putchar('\n');
        vksutilsFreeComponent2(&record);
    }

    dictionaries->lpVtbl->Release(dictionaries);
    registrar->lpVtbl->Release(registrar);
    return 0;
}
