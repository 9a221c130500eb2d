/*
 * The exported functions of the utility module.
 *
 * Ownership: text and arrays handed to a caller come from the module heap and
 * are released with vksFree; the strings of a component record with
 * vksutilsFreeComponent2; interface objects with their Release.  Names
 * returned by the "...ToString" functions that answer const text are constant
 * and never released.  No exported function lets an exception escape.
 */
#ifndef VKSUTILS_VKSUTILS_H
#define VKSUTILS_VKSUTILS_H

#include "vksutils/vksenums.h"
#include "vksutils/vksregistrar.h"
#include "vksutils/vkstypes.h"

/* Declares the module's flat C interface, which C and C++ callers share. A caller usually starts
   with one of the registrar getters, works through the slots of the IvksRegistrar it receives, and
   may pass that pointer on to vksLoadDataDictionaries2. Functions that answer an HRESULT deliver
   their data through pointer arguments; the converters answer the value itself. IvksObject is
   declared here only by name, so code that sees just this header can pass a pointer to one but not
   look inside. */
typedef struct IvksObject IvksObject;

/* In C++ this opens extern "C", so the exported names are unmangled and link from both languages.
   Such names cannot be overloaded, so a variant with other parameters needs a name of its own, as
   vksGetNamedRegistrar2 has. */
VKS_BEGIN_C

/* Memory, trace and switches. */
void* vksAlloc(uint32_t size);
/* Takes one block at a time. For the array from GetPreviousDictionaries, free each path first and
   the array last, since the array holds the only pointers to the paths. */
void vksFree(void* block);
uint32_t vksGetTraceFlags(void);
int32_t vksUseZQRPC(void);
int32_t vksStandAlone(void);
HRESULT vksStrupr(char* text);
HRESULT vksWcsupr(WCHAR* text);
/* The record's type decides which detail strings it owns, so keep type unchanged until this call.
   The detail is a union: pnp of a resource expert occupies the same bytes as value1 of an expert,
   which is a plain number. */
HRESULT vksutilsFreeComponent2(_vksComponent2* record);

/* Attribute types and values. */
HRESULT vksGetAttributeValueAsString(IvksObject* object, uint16_t attributeId, WCHAR** text);
HRESULT vksSetAttributeValueFromString(IvksObject* object, uint16_t attributeId, const WCHAR* text);
uint32_t vksNeoMakeTypedTag(uint16_t dataType, uint16_t attributeId);
int32_t vksIsNeoBlob(uint16_t dataType);
uint16_t vksMakeInternalAttributeID(uint16_t number, vksAttributeType type);
uint16_t vksMakeExternalAttributeID(uint16_t number, vksAttributeType type);
uint16_t vksAttributeTypeToInternalNeoDataType(vksAttributeType type);
uint16_t vksAttributeTypeToExternalNeoDataType(vksAttributeType type);
/* Works on 32-bit tags, whereas vksMakeInternalAttributeID answers a 16-bit ID; passing such an ID
   here compiles without complaint, because it widens implicitly. */
uint32_t vksAttributeIDExternalToInternal(uint32_t tag);
uint32_t vksAttributeIDInternalToExternal(uint32_t tag);
const WCHAR* vksAttributeTypeToNeoDataTypeString(vksAttributeType type);
const WCHAR* vksAttributeTypeToNeoTypeName(vksAttributeType type);
const WCHAR* vksAttributeTypeToNeoTypeString(vksAttributeType type);
const WCHAR* vksAttributeTypeToVksTypeString(vksAttributeType type);
const WCHAR* vksAttributeTypeToString(vksAttributeType type);
const WCHAR* vksAttributeTypeToString2(vksAttributeType type);
vksAttributeType vksAttributeTypeFromString(const WCHAR* text);

/* Scalar and GUID text. */
int32_t vksClientFromString(const WCHAR* text);
const WCHAR* vksClientToString(int32_t client);
const WCHAR* vksAttributeStorageToString(int32_t storage);
int32_t vksAttributeStorageFromString(const WCHAR* text);
int32_t vksBoolFromString(const WCHAR* text);
const WCHAR* vksBoolToString(int32_t value);
int32_t vksI32FromString(const WCHAR* text);
/* The non-const result marks text the caller must release with vksFree, unlike the constant text
   of vksBoolToString. */
WCHAR* vksI32ToString(int32_t value);
uint32_t vksU32FromString(const WCHAR* text);
WCHAR* vksU32ToString(uint32_t value);
double vksF64FromString(const WCHAR* text);
WCHAR* vksF64ToString(double value);
GUID vksGuidFromString(const WCHAR* text);
WCHAR* vksGuidToString(GUID guid);
WCHAR* vksGuidToStructString(GUID guid);
int32_t vksDceGuidCompare(GUID a, GUID b);
HRESULT vksCreateGuid(GUID* guid);

/* Resources. */
HRESULT vksGetStringResource(const char* separator, const WCHAR* componentFile,
                             const WCHAR* resourceName, char** result, int32_t limit);
/* Binary data may contain zero bytes, so its length comes back through size and cannot be found by
   scanning. */
HRESULT vksGetBinaryResource(const WCHAR* componentFile, const WCHAR* resourceName, void** data,
                             uint32_t* size);

/* Registrar access and dictionary loading. */
HRESULT vksLoadDataDictionaries(void);
HRESULT vksLoadDataDictionaries2(IvksRegistrar* registrar);
int32_t vksIsDefaultStorage(const WCHAR* storageName);
HRESULT vksGetOldRegistrar(const WCHAR* path, IvksRegistrar** registrar);
/* The caller owes the registrar one Release. To reach the snapshot path slots, query it for
   IID_IvksRegistrar2 instead of casting; a successful query adds a reference that needs its own
   Release. */
HRESULT vksGetRegistrar(IvksRegistrar** registrar);
HRESULT vksGetNamedRegistrar(const WCHAR* name, IvksRegistrar** registrar);
HRESULT vksGetNamedRegistrar2(const WCHAR* name, IvksRegistrar** registrar, void* reserved);
HRESULT vksGetRegistrar2(const WCHAR* path, IvksRegistrar** registrar);

/* Server settings. */
HRESULT vksGetServerSettings(int32_t index, int32_t* remoteEnabled, WCHAR** bootstrapEndpoint,
                             WCHAR** remoteProtocol, WCHAR** remoteEndpoint,
                             WCHAR** remoteEventPort, WCHAR** localProtocol, WCHAR** localEndpoint,
                             int32_t* lastCookie, WCHAR** eventNameSuffix, int32_t* backupFrequency,
                             int32_t namedFile, const WCHAR* fileName);
HRESULT vksSetServerCookie(int32_t cookie);
HRESULT vksSetFileSecurity(const WCHAR* path, uint32_t permissions);
/* Fills a GUID in the caller's memory, so nothing has to be freed afterwards. */
HRESULT vksGetServerIdentity(GUID* identity);

/* Client settings. */
HRESULT vksGetClientSettings(int32_t index, int32_t remote, int32_t namedFile,
                             const WCHAR* storageName, WCHAR** bootstrapEndpoint, WCHAR** protocol,
                             WCHAR** endpoint, WCHAR** eventPort, WCHAR** eventNameSuffix);
HRESULT vksGetLocalConfigurationURL(WCHAR** url);
/* Hands out four plain integers and nothing to release, while vksGetClientSettings hands out up to
   five texts, each needing its own vksFree. */
HRESULT vksGetClientCacheSettings(int32_t* objectCacheLimit, int32_t* objectCacheFlushPercentage,
                                  int32_t* bufferCacheLimit, int32_t* bufferCacheFlushPercentage,
                                  int32_t namedFile, const WCHAR* storageName);

/* Offline storage and the process-ID jar. */
HRESULT vksIsOfflineStorage(const WCHAR* text, int32_t* flag, WCHAR** name);
HRESULT vksAddSvrProcessIDToJar(const WCHAR* serverName, int32_t processId);

/* Keep new exports above this line: in C++ a function declared below it would get a mangled name
   that C callers could not link to. */
VKS_END_C

#endif /* VKSUTILS_VKSUTILS_H */
