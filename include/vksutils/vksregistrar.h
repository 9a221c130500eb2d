/*
 * The component registrar as callers see it: the record of one installed
 * component, the registrar interfaces and the component enumerator.
 *
 * Ownership of a record's strings: a record that the registrar fills for a
 * caller (GetComponent, IvksEnumComponent::Next) owns fresh copies of all its
 * strings, which the caller releases with vksutilsFreeComponent2 (or one by
 * one with vksFree); the record's own memory stays the caller's.  A record
 * that a caller passes in (RegisterComponent) stays the caller's: the
 * registrar copies what it keeps.
 *
 * Compiles as C11 and as C++17; see vkstypes.h for the pattern of the
 * interfaces.
 */
#ifndef VKSUTILS_VKSREGISTRAR_H
#define VKSUTILS_VKSREGISTRAR_H

#include "vksutils/vksenums.h"
#include "vksutils/vksguids.h"
#include "vksutils/vkstypes.h"

#ifdef __cplusplus
#define VKS_ALIGNAS_8 alignas(8)
#else
#define VKS_ALIGNAS_8 _Alignas(8)
#endif

/* The part of a record that depends on its type. */
typedef struct _vksDataDictionaryDetail {
    uint32_t schemaVersion;
    WCHAR* reservedText1;
    WCHAR* prefix;
    uint32_t fragmentRegistered;
    WCHAR* reservedText2;
    uint32_t lastInstalledSchemaVersion;
} _vksDataDictionaryDetail;

/* Object experts and UI providers: two plain values, owning nothing. */
typedef struct _vksExpertDetail {
    uint32_t value1;
    uint32_t value2;
} _vksExpertDetail;

typedef struct _vksResourceExpertDetail {
    WCHAR* pnp;
} _vksResourceExpertDetail;

typedef union _vksComponentDetail {
    _vksDataDictionaryDetail dictionary; /* vksDataDictionary */
    _vksExpertDetail expert;             /* vksObjectExpert, vksUIProvider */
    _vksResourceExpertDetail resource;   /* vksResourceExpert */
} _vksComponentDetail;

/*
 * One installed component.  Strings are 16-bit text ending in a 0 unit, or
 * null.  A record owns name and fileName, and by its type also the strings
 * of its detail (reservedText1, prefix and reservedText2 of a dictionary, pnp
 * of a resource expert); any other type has no detail that owns anything.
 * The record is aligned for its 64-bit member, so that it has the same
 * layout on every 32-bit target: 80 bytes, the value of `size` in every
 * record the registrar builds.  On a 64-bit host the structure is larger,
 * and `size` still holds 80.
 */
typedef struct _vksComponent2 {
    uint32_t size;
    uint32_t revision;
    _vksComponentType type;
    WCHAR* name;
    GUID identifier; /* the key of the registry; GUID_NULL is never valid */
    WCHAR* fileName;
    VKS_ALIGNAS_8 uint64_t reserved64;
    uint32_t reserved32;
    _vksComponentDetail detail;
} _vksComponent2;

/* The value of `size` in every record the registrar builds. */
#define VKS_COMPONENT2_SIZE 80u

#if UINTPTR_MAX == 0xFFFFFFFFu
#ifdef __cplusplus
static_assert(sizeof(_vksComponent2) == VKS_COMPONENT2_SIZE, "the component record is 80 bytes");
#else
_Static_assert(sizeof(_vksComponent2) == VKS_COMPONENT2_SIZE, "the component record is 80 bytes");
#endif
#endif

typedef struct IvksRegistrar IvksRegistrar;
typedef struct IvksRegistrar2 IvksRegistrar2;
typedef struct IvksEnumComponent IvksEnumComponent;

#ifdef __cplusplus

/*
 * IID_IvksRegistrar and IID_IvksRegistrar2.  An object that implements
 * IvksRegistrar2 answers a query for either with the same pointer, so a
 * caller sees one table: the slots of IvksRegistrar, then the two of
 * IvksRegistrar2.  Strings handed out come from the module heap (vksFree).
 */
struct IvksRegistrar : public IUnknown {
    virtual HRESULT GetConfigurationPath(WCHAR** path) = 0;
    virtual HRESULT SetConfigurationPath(const WCHAR* path) = 0;
    virtual HRESULT GetSDKPath(WCHAR** path) = 0;
    virtual HRESULT SetSDKPath(const WCHAR* path) = 0;
    virtual HRESULT GetSchemaVersion(ULONG* version) = 0;
    virtual HRESULT SetSchemaVersion(ULONG version) = 0;
    virtual HRESULT RegisterComponent(_vksComponent2* record) = 0;
    virtual HRESULT UnregisterComponent(GUID identifier) = 0;
    virtual HRESULT GetComponent(GUID identifier, _vksComponent2* record) = 0;
    virtual HRESULT EnumComponents(_vksComponentType type, IvksEnumComponent** enumerator) = 0;
    virtual HRESULT GetStorageServerCacheSize(ULONG* size) = 0;
    virtual HRESULT SetStorageServerCacheSize(ULONG size) = 0;
    virtual HRESULT GetStorageClientCacheSize(ULONG* size) = 0;
    virtual HRESULT SetStorageClientCacheSize(ULONG size) = 0;
};

struct IvksRegistrar2 : public IvksRegistrar {
    virtual HRESULT GetSnapshotPath(WCHAR** path) = 0;
    virtual HRESULT SetSnapshotPath(const WCHAR* path) = 0;
};

/*
 * IID_IvksEnumComponent: the components of one type, in ascending order of
 * their identifiers.  One enumerator is used by one thread at a time.
 */
struct IvksEnumComponent : public IUnknown {
    virtual HRESULT Next(ULONG count, _vksComponent2* records, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IvksEnumComponent** copy) = 0;
};

#else

typedef struct IvksRegistrarVtbl {
    HRESULT (*QueryInterface)(IvksRegistrar* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksRegistrar* self);
    ULONG (*Release)(IvksRegistrar* self);
    HRESULT (*GetConfigurationPath)(IvksRegistrar* self, WCHAR** path);
    HRESULT (*SetConfigurationPath)(IvksRegistrar* self, const WCHAR* path);
    HRESULT (*GetSDKPath)(IvksRegistrar* self, WCHAR** path);
    HRESULT (*SetSDKPath)(IvksRegistrar* self, const WCHAR* path);
    HRESULT (*GetSchemaVersion)(IvksRegistrar* self, ULONG* version);
    HRESULT (*SetSchemaVersion)(IvksRegistrar* self, ULONG version);
    HRESULT (*RegisterComponent)(IvksRegistrar* self, _vksComponent2* record);
    HRESULT (*UnregisterComponent)(IvksRegistrar* self, GUID identifier);
    HRESULT (*GetComponent)(IvksRegistrar* self, GUID identifier, _vksComponent2* record);
    HRESULT (*EnumComponents)(IvksRegistrar* self, _vksComponentType type,
                              IvksEnumComponent** enumerator);
    HRESULT (*GetStorageServerCacheSize)(IvksRegistrar* self, ULONG* size);
    HRESULT (*SetStorageServerCacheSize)(IvksRegistrar* self, ULONG size);
    HRESULT (*GetStorageClientCacheSize)(IvksRegistrar* self, ULONG* size);
    HRESULT (*SetStorageClientCacheSize)(IvksRegistrar* self, ULONG size);
} IvksRegistrarVtbl;
struct IvksRegistrar {
    const IvksRegistrarVtbl* lpVtbl;
};

typedef struct IvksRegistrar2Vtbl {
    HRESULT (*QueryInterface)(IvksRegistrar2* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksRegistrar2* self);
    ULONG (*Release)(IvksRegistrar2* self);
    HRESULT (*GetConfigurationPath)(IvksRegistrar2* self, WCHAR** path);
    HRESULT (*SetConfigurationPath)(IvksRegistrar2* self, const WCHAR* path);
    HRESULT (*GetSDKPath)(IvksRegistrar2* self, WCHAR** path);
    HRESULT (*SetSDKPath)(IvksRegistrar2* self, const WCHAR* path);
    HRESULT (*GetSchemaVersion)(IvksRegistrar2* self, ULONG* version);
    HRESULT (*SetSchemaVersion)(IvksRegistrar2* self, ULONG version);
    HRESULT (*RegisterComponent)(IvksRegistrar2* self, _vksComponent2* record);
    HRESULT (*UnregisterComponent)(IvksRegistrar2* self, GUID identifier);
    HRESULT (*GetComponent)(IvksRegistrar2* self, GUID identifier, _vksComponent2* record);
    HRESULT (*EnumComponents)(IvksRegistrar2* self, _vksComponentType type,
                              IvksEnumComponent** enumerator);
    HRESULT (*GetStorageServerCacheSize)(IvksRegistrar2* self, ULONG* size);
    HRESULT (*SetStorageServerCacheSize)(IvksRegistrar2* self, ULONG size);
    HRESULT (*GetStorageClientCacheSize)(IvksRegistrar2* self, ULONG* size);
    HRESULT (*SetStorageClientCacheSize)(IvksRegistrar2* self, ULONG size);
    HRESULT (*GetSnapshotPath)(IvksRegistrar2* self, WCHAR** path);
    HRESULT (*SetSnapshotPath)(IvksRegistrar2* self, const WCHAR* path);
} IvksRegistrar2Vtbl;
struct IvksRegistrar2 {
    const IvksRegistrar2Vtbl* lpVtbl;
};

typedef struct IvksEnumComponentVtbl {
    HRESULT (*QueryInterface)(IvksEnumComponent* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksEnumComponent* self);
    ULONG (*Release)(IvksEnumComponent* self);
    HRESULT (*Next)(IvksEnumComponent* self, ULONG count, _vksComponent2* records, ULONG* fetched);
    HRESULT (*Skip)(IvksEnumComponent* self, ULONG count);
    HRESULT (*Reset)(IvksEnumComponent* self);
    HRESULT (*Clone)(IvksEnumComponent* self, IvksEnumComponent** copy);
} IvksEnumComponentVtbl;
struct IvksEnumComponent {
    const IvksEnumComponentVtbl* lpVtbl;
};

#endif

#endif /* VKSUTILS_VKSREGISTRAR_H */
