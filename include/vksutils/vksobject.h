/*
 * The store's object interfaces that the attribute value functions call:
 * a store object, its class and the meta-attribute of one attribute.  Other
 * modules of the store implement them; this module only calls them.
 *
 * Every method answers an HRESULT.  `attr` is the 16-bit attribute
 * identifier.  Strings handed out by an object come from the module heap and
 * are freed by the receiver with vksFree; interfaces handed out carry a
 * reference that the receiver releases.
 *
 * Array getters: called with capacity 0 and no buffer they put the number of
 * elements in *count; called with a buffer of `capacity` elements they fill
 * it and put the number filled in *count.  String elements are freed and
 * interface elements (possibly null) released by the receiver.
 *
 * Compiles as C11 and as C++17; see vkstypes.h for the pattern.
 */
#ifndef VKSUTILS_VKSOBJECT_H
#define VKSUTILS_VKSOBJECT_H

#include "vksutils/vksenums.h"
#include "vksutils/vksguids.h"
#include "vksutils/vkstypes.h"

typedef struct IvksObject IvksObject;
typedef struct IvksClass IvksClass;
typedef struct IvksMetaAttribute IvksMetaAttribute;

#ifdef __cplusplus

/* IID_IvksMetaAttribute: the description of one attribute of a class. */
struct IvksMetaAttribute : public IUnknown {
    virtual HRESULT GetAttributeType(vksAttributeType* type) = 0;
};

/* IID_IvksClass: the class of a store object. */
struct IvksClass : public IUnknown {
    virtual HRESULT GetMetaAttribute(uint16_t attr, IvksMetaAttribute** metaAttribute) = 0;
};

/* IID_IvksObject: one object of the store and its attribute values. */
struct IvksObject : public IUnknown {
    virtual HRESULT GetID(GUID* id) = 0;
    virtual HRESULT GetClass(IvksClass** objectClass) = 0;
    virtual HRESULT SetI32(uint16_t attr, int32_t value) = 0;
    virtual HRESULT SetU32(uint16_t attr, uint32_t value) = 0;
    virtual HRESULT SetF64(uint16_t attr, double value) = 0;
    virtual HRESULT SetGuid(uint16_t attr, GUID value) = 0;
    virtual HRESULT SetString(uint16_t attr, const WCHAR* value) = 0;
    virtual HRESULT GetI32(uint16_t attr, int32_t* value) = 0;
    virtual HRESULT GetU32(uint16_t attr, uint32_t* value) = 0;
    virtual HRESULT GetF64(uint16_t attr, double* value) = 0;
    virtual HRESULT GetGuid(uint16_t attr, GUID* value) = 0;
    virtual HRESULT GetString(uint16_t attr, WCHAR** value) = 0;
    virtual HRESULT GetReference(uint16_t attr, IvksObject** value) = 0;
    virtual HRESULT GetI32Array(uint16_t attr, ULONG capacity, int32_t* buffer, ULONG* count) = 0;
    virtual HRESULT GetU32Array(uint16_t attr, ULONG capacity, uint32_t* buffer, ULONG* count) = 0;
    virtual HRESULT GetF64Array(uint16_t attr, ULONG capacity, double* buffer, ULONG* count) = 0;
    virtual HRESULT GetGuidArray(uint16_t attr, ULONG capacity, GUID* buffer, ULONG* count) = 0;
    virtual HRESULT GetStringArray(uint16_t attr, ULONG capacity, WCHAR** buffer, ULONG* count) = 0;
    virtual HRESULT GetReferenceArray(uint16_t attr, ULONG capacity, IvksObject** buffer,
                                      ULONG* count) = 0;
};

#else

typedef struct IvksMetaAttributeVtbl {
    HRESULT (*QueryInterface)(IvksMetaAttribute* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksMetaAttribute* self);
    ULONG (*Release)(IvksMetaAttribute* self);
    HRESULT (*GetAttributeType)(IvksMetaAttribute* self, vksAttributeType* type);
} IvksMetaAttributeVtbl;
struct IvksMetaAttribute {
    const IvksMetaAttributeVtbl* lpVtbl;
};

typedef struct IvksClassVtbl {
    HRESULT (*QueryInterface)(IvksClass* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksClass* self);
    ULONG (*Release)(IvksClass* self);
    HRESULT (*GetMetaAttribute)(IvksClass* self, uint16_t attr, IvksMetaAttribute** metaAttribute);
} IvksClassVtbl;
struct IvksClass {
    const IvksClassVtbl* lpVtbl;
};

typedef struct IvksObjectVtbl {
    HRESULT (*QueryInterface)(IvksObject* self, REFIID iid, void** object);
    ULONG (*AddRef)(IvksObject* self);
    ULONG (*Release)(IvksObject* self);
    HRESULT (*GetID)(IvksObject* self, GUID* id);
    HRESULT (*GetClass)(IvksObject* self, IvksClass** objectClass);
    HRESULT (*SetI32)(IvksObject* self, uint16_t attr, int32_t value);
    HRESULT (*SetU32)(IvksObject* self, uint16_t attr, uint32_t value);
    HRESULT (*SetF64)(IvksObject* self, uint16_t attr, double value);
    HRESULT (*SetGuid)(IvksObject* self, uint16_t attr, GUID value);
    HRESULT (*SetString)(IvksObject* self, uint16_t attr, const WCHAR* value);
    HRESULT (*GetI32)(IvksObject* self, uint16_t attr, int32_t* value);
    HRESULT (*GetU32)(IvksObject* self, uint16_t attr, uint32_t* value);
    HRESULT (*GetF64)(IvksObject* self, uint16_t attr, double* value);
    HRESULT (*GetGuid)(IvksObject* self, uint16_t attr, GUID* value);
    HRESULT (*GetString)(IvksObject* self, uint16_t attr, WCHAR** value);
    HRESULT (*GetReference)(IvksObject* self, uint16_t attr, IvksObject** value);
    HRESULT (*GetI32Array)(IvksObject* self, uint16_t attr, ULONG capacity, int32_t* buffer,
                           ULONG* count);
    HRESULT (*GetU32Array)(IvksObject* self, uint16_t attr, ULONG capacity, uint32_t* buffer,
                           ULONG* count);
    HRESULT (*GetF64Array)(IvksObject* self, uint16_t attr, ULONG capacity, double* buffer,
                           ULONG* count);
    HRESULT (*GetGuidArray)(IvksObject* self, uint16_t attr, ULONG capacity, GUID* buffer,
                            ULONG* count);
    HRESULT (*GetStringArray)(IvksObject* self, uint16_t attr, ULONG capacity, WCHAR** buffer,
                              ULONG* count);
    HRESULT (*GetReferenceArray)(IvksObject* self, uint16_t attr, ULONG capacity,
                                 IvksObject** buffer, ULONG* count);
} IvksObjectVtbl;
struct IvksObject {
    const IvksObjectVtbl* lpVtbl;
};

#endif

#endif /* VKSUTILS_VKSOBJECT_H */
