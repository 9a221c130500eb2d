/*
 * Base types of the configuration store's utility module, the result codes
 * every exported function answers, and the pattern of its interfaces.
 *
 * Compiles as C11 and as C++17.  Text at the interface is made of 16-bit code
 * units (WCHAR), whatever the width of the host's wchar_t.
 */
#ifndef VKSUTILS_VKSTYPES_H
#define VKSUTILS_VKSTYPES_H

#include <stdint.h>

#ifdef __cplusplus
#define VKS_EXTERN_C extern "C"
#define VKS_BEGIN_C extern "C" {
#define VKS_END_C }
#else
#define VKS_EXTERN_C extern
#define VKS_BEGIN_C
#define VKS_END_C
#endif

/* One 16-bit code unit of UTF-16 text; wide literals are written u"...". */
#ifdef __cplusplus
typedef char16_t WCHAR;
#else
typedef uint16_t WCHAR;
#endif

typedef int32_t HRESULT;
typedef uint32_t ULONG;

typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;

#ifdef __cplusplus
typedef const IID& REFIID;
#else
typedef const IID* REFIID;
#endif

/* Result codes.  Callers test by sign: zero or above is success. */
#define S_OK ((HRESULT)0x00000000)
#define S_FALSE ((HRESULT)0x00000001)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS ((HRESULT)0x80040301)
#define VKS_E_UNSUPPORTED_COMPONENT_TYPE ((HRESULT)0x80040306)
#define VKS_E_INI_LOAD_FAILED ((HRESULT)0x80040320)
#define VKS_E_RPC_MODULE_NOT_LOADED ((HRESULT)0x80040325)
#define VKS_E_UUID_CREATE_NOT_FOUND ((HRESULT)0x80040326)

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

/*
 * Interfaces.  In C++ an interface is an abstract class whose virtual
 * functions stand in the documented slot order; in C it is a struct whose
 * first member points to a table of functions in the same order, each taking
 * the object first.  Both describe the same object in memory.  Each interface
 * header writes the two forms out in full, so that the slot order can be read
 * off the header.
 */
#ifdef __cplusplus
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
#else
typedef struct IUnknown IUnknown;
typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* self, REFIID iid, void** object);
    ULONG (*AddRef)(IUnknown* self);
    ULONG (*Release)(IUnknown* self);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};
#endif

/* {00000000-0000-0000-C000-000000000046}; not exported, so each caller has its own copy. */
/* clang-format off */
#define VKS_IID_IUNKNOWN_VALUE {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}
/* clang-format on */
#ifdef __cplusplus
inline constexpr IID IID_IUnknown = VKS_IID_IUNKNOWN_VALUE;
#else
static const IID IID_IUnknown __attribute__((unused)) = VKS_IID_IUNKNOWN_VALUE;
#endif

#endif /* VKSUTILS_VKSTYPES_H */
