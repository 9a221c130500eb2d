/*
 * The three interfaces that the file-backed registrar offers besides
 * IvksRegistrar2, and the startup options some of their operations take.
 *
 * All three lead to the same object as the registrar's own interface: their
 * QueryInterface, AddRef and Release are the object's, with one reference
 * count.  A query through any of them for IID_IvksRegistrar answers the
 * registrar's primary pointer.
 *
 * Compiles as C11 and as C++17; see vkstypes.h for the pattern.
 */
#ifndef VKSUTILS_VKSREGISTRAREX_H
#define VKSUTILS_VKSREGISTRAREX_H

#include "vksutils/vksenums.h"
#include "vksutils/vksguids.h"
#include "vksutils/vkstypes.h"

/*
 * Options the storage service starts with.  The caller owns the record; this
 * module reads only `flags`.
 */
typedef struct _vksStartupOptions {
    uint32_t reserved; /* not read by this module */
    uint32_t flags;    /* VKS_STARTUP_PORTCFG_OPTIONS, others not read */
} _vksStartupOptions;

/* Portcfg options are specified. */
#define VKS_STARTUP_PORTCFG_OPTIONS 0x80u

typedef struct IvksDidevurRegistrarEx IvksDidevurRegistrarEx;
typedef struct IvksDynamicRegistrar IvksDynamicRegistrar;
typedef struct IvksDowngradeRegistrar IvksDowngradeRegistrar;

#ifdef __cplusplus

/* IID_IvksDidevurRegistrarEx: acknowledges the data dictionaries a merge
 * brought in, once their schema fragments are registered. */
struct IvksDidevurRegistrarEx : public IUnknown {
    virtual HRESULT ResetDDUpdatedFlags() = 0;
};

/* IID_IvksDynamicRegistrar: the experts registered for a binding class.  The
 * array of identifiers comes from the module heap (vksFree). */
struct IvksDynamicRegistrar : public IUnknown {
    virtual HRESULT GetComponentsForBindingClass(_vksComponentType type, GUID bindingClass,
                                                 ULONG* count, GUID** components) = 0;
};

/* IID_IvksDowngradeRegistrar: the data dictionaries of a previous
 * installation.  The array and each path in it come from the module heap. */
struct IvksDowngradeRegistrar : public IUnknown {
    virtual HRESULT GetPreviousDictionaries(const _vksStartupOptions* options, ULONG* count,
                                            WCHAR*** paths) = 0;
    virtual HRESULT RemovePreviousDictionaries(const _vksStartupOptions* options) = 0;
};

#else

typedef struct IvksDidevurRegistrarExVtbl {
    HRESULT (*QueryInterface)(IvksDidevurRegistrarEx* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksDidevurRegistrarEx* self);
    ULONG (*Release)(IvksDidevurRegistrarEx* self);
    HRESULT (*ResetDDUpdatedFlags)(IvksDidevurRegistrarEx* self);
} IvksDidevurRegistrarExVtbl;
struct IvksDidevurRegistrarEx {
    const IvksDidevurRegistrarExVtbl* lpVtbl;
};

typedef struct IvksDynamicRegistrarVtbl {
    HRESULT (*QueryInterface)(IvksDynamicRegistrar* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksDynamicRegistrar* self);
    ULONG (*Release)(IvksDynamicRegistrar* self);
    HRESULT (*GetComponentsForBindingClass)(IvksDynamicRegistrar* self, _vksComponentType type,
                                            GUID bindingClass, ULONG* count, GUID** components);
} IvksDynamicRegistrarVtbl;
struct IvksDynamicRegistrar {
    const IvksDynamicRegistrarVtbl* lpVtbl;
};

typedef struct IvksDowngradeRegistrarVtbl {
    HRESULT (*QueryInterface)(IvksDowngradeRegistrar* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksDowngradeRegistrar* self);
    ULONG (*Release)(IvksDowngradeRegistrar* self);
    HRESULT (*GetPreviousDictionaries)(IvksDowngradeRegistrar* self,
                                       const _vksStartupOptions* options, ULONG* count,
                                       WCHAR*** paths);
    HRESULT (*RemovePreviousDictionaries)(IvksDowngradeRegistrar* self,
                                          const _vksStartupOptions* options);
} IvksDowngradeRegistrarVtbl;
struct IvksDowngradeRegistrar {
    const IvksDowngradeRegistrarVtbl* lpVtbl;
};

#endif

#endif /* VKSUTILS_VKSREGISTRAREX_H */
