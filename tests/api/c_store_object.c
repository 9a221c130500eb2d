/*
 * A store object written in C, through the C form of the object interfaces:
 * one i32 attribute, readable and writable.  Compiled as C11, it also shows
 * that the public header compiles as C.
 */
#include <stddef.h>

#include "vksutils/vksobject.h"
#include "vksutils/vksutils.h"

/* Serves a single static object together with its class and meta-attribute, each of them no more
   than a pointer to a hand-filled method table. A caller goes from objectGetClass to
   classGetMetaAttribute to metaGetAttributeType, learns that attribute 7 is an i32, and then reads
   or writes s_value through objectGetI32 and objectSetI32. All three count their references in
   s_references, which is back at zero once the caller has released everything. The last function
   plays the caller instead and walks the same path through an object that it is given. */
#define C_OBJECT_ATTRIBUTE ((uint16_t)7)

/* The C++ test repeats these prototypes by hand, and C linkage carries no parameter types for the
   linker to compare. Change both places together. */
IvksObject* vksTestCObject(void);
ULONG vksTestCReferences(void);

/* One counter for the object, the class and the meta-attribute: it shows that something is still
   held, but not which of them. It is a plain integer, so calls must come from one thread at a
   time. */
static ULONG s_references;
static int32_t s_value = -5;

/* Unused slots answer E_NOTIMPL. */
#define UNUSED(x) (void)(x)

/* COM requires the out-pointer to be null when an interface is refused, so that a caller cannot go
   on to use a stale one. */
static HRESULT metaQueryInterface(IvksMetaAttribute* self, REFIID iid, void** object) {
    UNUSED(self);
    UNUSED(iid);
    *object = NULL;
    return E_NOINTERFACE;
}
static ULONG metaAddRef(IvksMetaAttribute* self) {
    UNUSED(self);
    return ++s_references;
}
/* Nothing is destroyed at zero because the storage is static. The counter is unsigned, so one
   release too many wraps to its largest value and cannot pass for balanced. */
static ULONG metaRelease(IvksMetaAttribute* self) {
    UNUSED(self);
    return --s_references;
}
static HRESULT metaGetAttributeType(IvksMetaAttribute* self, vksAttributeType* type) {
    UNUSED(self);
    *type = vksI32Type;
    return S_OK;
}
/* The entries are matched by position. metaAddRef and metaRelease have the same signature, so
   swapping them would compile without complaint and count the wrong way. */
static const IvksMetaAttributeVtbl s_metaVtbl = {metaQueryInterface, metaAddRef, metaRelease,
                                                 metaGetAttributeType};
static IvksMetaAttribute s_meta = {&s_metaVtbl};

static HRESULT classQueryInterface(IvksClass* self, REFIID iid, void** object) {
    UNUSED(self);
    UNUSED(iid);
    *object = NULL;
    return E_NOINTERFACE;
}
static ULONG classAddRef(IvksClass* self) {
    UNUSED(self);
    return ++s_references;
}
static ULONG classRelease(IvksClass* self) {
    UNUSED(self);
    return --s_references;
}
/* An unknown attribute is refused before anything is counted, so the caller has nothing to release
   after a failure. On success the reference is added before the pointer is handed out. */
static HRESULT classGetMetaAttribute(IvksClass* self, uint16_t attr, IvksMetaAttribute** meta) {
    UNUSED(self);
    if (attr != C_OBJECT_ATTRIBUTE) return E_INVALIDARG;
    s_meta.lpVtbl->AddRef(&s_meta);
    *meta = &s_meta;
    return S_OK;
}
static const IvksClassVtbl s_classVtbl = {classQueryInterface, classAddRef, classRelease,
                                          classGetMetaAttribute};
static IvksClass s_class = {&s_classVtbl};

static HRESULT objectQueryInterface(IvksObject* self, REFIID iid, void** object) {
    UNUSED(self);
    UNUSED(iid);
    *object = NULL;
    return E_NOINTERFACE;
}
static ULONG objectAddRef(IvksObject* self) {
    UNUSED(self);
    return ++s_references;
}
static ULONG objectRelease(IvksObject* self) {
    UNUSED(self);
    return --s_references;
}
static HRESULT objectGetID(IvksObject* self, GUID* id) {
    UNUSED(self);
    UNUSED(id);
    return E_NOTIMPL;
}
/* Each successful call adds a reference that the caller must give back with Release. */
static HRESULT objectGetClass(IvksObject* self, IvksClass** objectClass) {
    UNUSED(self);
    s_class.lpVtbl->AddRef(&s_class);
    *objectClass = &s_class;
    return S_OK;
}
static HRESULT objectSetI32(IvksObject* self, uint16_t attr, int32_t value) {
    UNUSED(self);
    /* The object checks the attribute itself and does not rely on the caller having asked the
       class first. */
    if (attr != C_OBJECT_ATTRIBUTE) return E_INVALIDARG;
    s_value = value;
    return S_OK;
}
static HRESULT objectSetU32(IvksObject* self, uint16_t attr, uint32_t value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectSetF64(IvksObject* self, uint16_t attr, double value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectSetGuid(IvksObject* self, uint16_t attr, GUID value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectSetString(IvksObject* self, uint16_t attr, const WCHAR* value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectGetI32(IvksObject* self, uint16_t attr, int32_t* value) {
    UNUSED(self);
    if (attr != C_OBJECT_ATTRIBUTE) return E_INVALIDARG;
    *value = s_value;
    return S_OK;
}
static HRESULT objectGetU32(IvksObject* self, uint16_t attr, uint32_t* value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectGetF64(IvksObject* self, uint16_t attr, double* value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectGetGuid(IvksObject* self, uint16_t attr, GUID* value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectGetString(IvksObject* self, uint16_t attr, WCHAR** value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}
static HRESULT objectGetReference(IvksObject* self, uint16_t attr, IvksObject** value) {
    UNUSED(self);
    UNUSED(attr);
    UNUSED(value);
    return E_NOTIMPL;
}

/* The array getters share one refusal. */
#define REFUSE_ARRAY(name, type)                                                       \
    static HRESULT name(IvksObject* self, uint16_t attr, ULONG capacity, type* buffer, \
                        ULONG* count) {                                                \
        UNUSED(self);                                                                  \
        UNUSED(attr);                                                                  \
        UNUSED(capacity);                                                              \
        UNUSED(buffer);                                                                \
        UNUSED(count);                                                                 \
        return E_NOTIMPL;                                                              \
    }
/* The macro expands to a whole function definition, so no semicolon follows. The second argument
   is the element type: WCHAR* makes the buffer a WCHAR**. */
REFUSE_ARRAY(objectGetI32Array, int32_t)
REFUSE_ARRAY(objectGetU32Array, uint32_t)
REFUSE_ARRAY(objectGetF64Array, double)
REFUSE_ARRAY(objectGetGuidArray, GUID)
REFUSE_ARRAY(objectGetStringArray, WCHAR*)
REFUSE_ARRAY(objectGetReferenceArray, IvksObject*)

static const IvksObjectVtbl s_objectVtbl = {
    objectQueryInterface, objectAddRef,
    objectRelease,        objectGetID,
    objectGetClass,       objectSetI32,
    objectSetU32,         objectSetF64,
    objectSetGuid,        objectSetString,
    objectGetI32,         objectGetU32,
    objectGetF64,         objectGetGuid,
    objectGetString,      objectGetReference,
    objectGetI32Array,    objectGetU32Array,
    objectGetF64Array,    objectGetGuidArray,
    objectGetStringArray, objectGetReferenceArray,
};
/* C++ callers find the methods through this first pointer, so the order of the table above must
   equal the order of the virtual functions in the C++ interface. */
static IvksObject s_object = {&s_objectVtbl};

/* The pointer is lent without a reference, so the caller must not release it. */
IvksObject* vksTestCObject(void) { return &s_object; }

ULONG vksTestCReferences(void) { return s_references; }

/*
 * The other direction: a C caller of an object written in C++.  Reads the
 * attribute's type and value through the C vtables, touching the first and
 * the last slot of each table, and releases what it obtained.
 */
HRESULT vksTestReadThroughC(IvksObject* object, uint16_t attr, int32_t* value,
                            ULONG* referenceCount);

HRESULT vksTestReadThroughC(IvksObject* object, uint16_t attr, int32_t* value,
                            ULONG* referenceCount) {
    IvksClass* objectClass = NULL;
    IvksMetaAttribute* meta = NULL;
    vksAttributeType type = vksUnspecifiedType;
    void* none = NULL;
    /* The first slot is tried with the object's own interface ID, and a refusal is the expected
       answer. Anything else ends the call with E_FAIL, before there is anything to release. */
    HRESULT result = object->lpVtbl->QueryInterface(object, &IID_IvksObject, &none);
    if (result != E_NOINTERFACE) return E_FAIL;
    result = object->lpVtbl->GetClass(object, &objectClass);
    if (FAILED(result)) return result;
    /* From here on the class is held, so failures no longer return early but run through to the
       releases below. */
    result = objectClass->lpVtbl->GetMetaAttribute(objectClass, attr, &meta);
    if (SUCCEEDED(result)) {
        result = meta->lpVtbl->GetAttributeType(meta, &type);
        /* Another type turns into E_FAIL here, which also keeps GetI32 from being called and value
           from being written. */
        if (SUCCEEDED(result) && type != vksI32Type) result = E_FAIL;
        if (SUCCEEDED(result)) result = object->lpVtbl->GetI32(object, attr, value);
        if (SUCCEEDED(result)) {
            /* Zero capacity and no buffer ask for the number of elements only, so no element
               references arrive that would need releasing. */
            result = object->lpVtbl->GetReferenceArray(object, attr, 0, NULL, referenceCount);
        }
        /* Released inside this branch because meta is only obtained when GetMetaAttribute
           succeeds. The class follows on both paths. */
        meta->lpVtbl->Release(meta);
    }
    objectClass->lpVtbl->Release(objectClass);
    return result;
}
