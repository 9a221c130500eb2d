/*
 * The GUID constants of the configuration store, exported by this module so
 * that every module of the store links the same values.
 */
#ifndef VKSUTILS_VKSGUIDS_H
#define VKSUTILS_VKSGUIDS_H

#include "vksutils/vkstypes.h"

/* These are declarations only and reserve no storage. A constant without a definition goes
   unnoticed by the compiler and shows up at link time, once some code uses it. */
VKS_BEGIN_C

extern const GUID IID_IvksAsyncChangeNotifier;
/* The extern matters in C++, where a const object at namespace scope otherwise has internal
   linkage and would need an initializer here. */
extern const GUID IID_IvksAtomicCommit;
extern const GUID IID_IvksAtomicImport;
extern const GUID IID_IvksAtomicSynchronize;
extern const GUID IID_IvksBlob;
extern const GUID IID_IvksChangeList;
extern const GUID IID_IvksChangeListNotifier;
extern const GUID IID_IvksChangeListSource;
extern const GUID IID_IvksChangeNotify;
extern const GUID IID_IvksChangeNotifyByID;
extern const GUID IID_IvksChangeTarget;
/* Identifies the interface whose methods vksobject.h declares; GetClass on a store object hands
   one out. */
extern const GUID IID_IvksClass;
extern const GUID IID_IvksClassEx;
extern const GUID IID_IvksConfiguration;
/* A numbered interface has an identifier of its own beside the unnumbered one, so a caller asks
   QueryInterface for exactly the revision whose methods it will call. */
extern const GUID IID_IvksConfiguration2;
extern const GUID IID_IvksConfiguration3;
extern const GUID IID_IvksConnectionObserver;
extern const GUID IID_IvksCriticalSection;
extern const GUID IID_IvksDictionaryDependencies;
extern const GUID IID_IvksDictionaryMapping;
extern const GUID IID_IvksDowngradeRegistrar;
extern const GUID IID_IvksDynamicRegistrar;
extern const GUID IID_IvksEnumAttributeID;
extern const GUID IID_IvksEnumComponent;
extern const GUID IID_IvksEnumDictionaryDependency;
extern const GUID IID_IvksEnumID;
extern const GUID IID_IvksEnumObject;
extern const GUID IID_IvksEnumObjectBiDirectional;
extern const GUID IID_IvksFastObject;
extern const GUID IID_IvksFastObject2;
extern const GUID IID_IvksFastStorage;
extern const GUID IID_IvksHandleWrapper;
extern const GUID IID_IvksImportExportFilter;
extern const GUID IID_IvksImportExportFilter2;
extern const GUID IID_IvksInProcessClientWatcher;
extern const GUID IID_IvksInputStream;
extern const GUID IID_IvksInternalStorage;
/* Goes with the interface that GetMetaAttribute returns and that reports an attribute's type. */
extern const GUID IID_IvksMetaAttribute;
/* The base object interface, declared in vksobject.h with the attribute getters and setters; the
   two numbered identifiers below are separate constants, not aliases of it. */
extern const GUID IID_IvksObject;
extern const GUID IID_IvksObject2;
extern const GUID IID_IvksObject3;
extern const GUID IID_IvksObjectWithNeoID;
extern const GUID IID_IvksOfflineResourceExpert;
extern const GUID IID_IvksOptModsChangeTarget;
extern const GUID IID_IvksOutputStream;
extern const GUID IID_IvksPersistStream;
/* Out of alphabetical order, which is harmless: each constant is a separate symbol found by name,
   so position in the list carries no meaning. */
extern const GUID IID_IvksDidevurRegistrarEx;
extern const GUID IID_IvksQuery;
extern const GUID IID_IvksQuery2;
extern const GUID IID_IvksRegistrar;
extern const GUID IID_IvksRegistrar2;
extern const GUID IID_IvksResourceExpert2;
extern const GUID IID_IvksResourceExpert3;
extern const GUID IID_IvksResourceExpert4;
extern const GUID IID_IvksRootObject;
extern const GUID IID_IvksServerSynchronizedConfiguration;
extern const GUID IID_IvksServerSynchronizedConfiguration2;
extern const GUID IID_IvksStorage;
extern const GUID IID_IvksStorageForDowngrade;
extern const GUID IID_IvksStorageImport;
extern const GUID IID_IvksStorageImport2;
extern const GUID IID_IvksStorageObserver2;
extern const GUID IID_IvksStorageObserver3;
extern const GUID IID_IvksStorageRelease;
extern const GUID IID_IvksStorageUpgraded;
extern const GUID IID_IvksSynchronizedConfiguration;
extern const GUID IID_IvksTransactionLockCfg;
/* From here on the constants name classes rather than interfaces. Both kinds share the type GUID,
   so the compiler accepts a CLSID where an IID is expected, and only the prefix tells them apart. */
extern const GUID CLSID_vksCfgObject;
extern const GUID CLSID_vksIpcObject;
extern const GUID CLSID_vksNeoBlob;
extern const GUID CLSID_vksNeoClass;
extern const GUID CLSID_vksNeoConfiguration;
extern const GUID CLSID_vksNeoEnumAttributeID;
extern const GUID CLSID_vksNeoEnumID;
extern const GUID CLSID_vksNeoEnumObject;
extern const GUID CLSID_vksNeoMetaAttribute;
extern const GUID CLSID_vksNeoObject;
extern const GUID CLSID_vksNeoQuery;
extern const GUID CLSID_vksNeoStorage;

VKS_END_C

#endif /* VKSUTILS_VKSGUIDS_H */
