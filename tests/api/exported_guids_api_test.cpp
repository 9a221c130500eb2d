// Every GUID constant is exported under exactly its name and holds exactly
// its value, and no two are equal.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "vksutils/vksguids.h"

namespace {

struct Constant {
    const char* name;
    const char* text;  // registry form
    // The address the linker resolved for this executable, which may differ from the one dlsym
    // finds; the first test therefore checks both.
    const GUID* linked;
};

#define ROW(name, text) \
    { #name, text, &name }

// The texts are written out here instead of being derived from the header, which makes them an
// independent expectation. Row order has no effect on the tests, but adding or removing a row also
// means changing the count the first test expects.
const Constant k_constants[] = {
    ROW(IID_IvksAsyncChangeNotifier, "{6136DB5A-F42A-4B51-AB33-AB23D8FD80EC}"),
    ROW(IID_IvksAtomicCommit, "{2D20EC82-AB24-4561-951A-303752988AF2}"),
    ROW(IID_IvksAtomicImport, "{21805B17-0C9C-46AA-9726-336F14588EE1}"),
    ROW(IID_IvksAtomicSynchronize, "{1B7D0F57-31DF-4020-8912-02F782676EDA}"),
    ROW(IID_IvksBlob, "{1E1D57D1-2B2D-11D3-8001-006097B78002}"),
    ROW(IID_IvksChangeList, "{B15C422A-3B15-49EC-8CA2-EE73ECC55BCD}"),
    ROW(IID_IvksChangeListNotifier, "{4BE1CCC8-A732-4EE3-9155-69E66F444818}"),
    ROW(IID_IvksChangeListSource, "{CD3758D8-5C55-4437-87F3-C984A33ED422}"),
    ROW(IID_IvksChangeNotify, "{89434ABB-D227-469D-9822-01977C09F230}"),
    ROW(IID_IvksChangeNotifyByID, "{AAB6F885-77C3-466C-9146-3648FE028A52}"),
    ROW(IID_IvksChangeTarget, "{864BA848-EF3E-47D9-A664-D52BC3FDBF12}"),
    ROW(IID_IvksClass, "{F43DF303-FF3D-11D2-BFF4-006097B78002}"),
    ROW(IID_IvksClassEx, "{CFC6BED1-33EC-11D3-8001-006097B78002}"),
    ROW(IID_IvksConfiguration, "{016A1C62-19F1-11D3-BFFD-006097B78002}"),
    ROW(IID_IvksConfiguration2, "{7009D105-D533-11D4-AA68-005004D131EE}"),
    ROW(IID_IvksConfiguration3, "{764991A6-C499-4885-9F68-8CCB37B202F2}"),
    ROW(IID_IvksConnectionObserver, "{88EC04A1-41ED-4DC3-8275-E839D77BD53C}"),
    ROW(IID_IvksCriticalSection, "{12910436-CE72-46A5-8100-3F0FA12285BC}"),
    ROW(IID_IvksDictionaryDependencies, "{E918363A-ADCC-4114-A7D9-E711A895A564}"),
    ROW(IID_IvksDictionaryMapping, "{541433DB-AAC1-4FE1-B406-05B519ADFDF0}"),
    ROW(IID_IvksDowngradeRegistrar, "{906812E8-732C-4273-85BE-6BC0D6CB195C}"),
    ROW(IID_IvksDynamicRegistrar, "{9F110591-8ECC-499C-848C-7F0D8886A94C}"),
    ROW(IID_IvksEnumAttributeID, "{F43DF308-FF3D-11D2-BFF4-006097B78002}"),
    ROW(IID_IvksEnumComponent, "{FCDFD764-1181-11D4-AA1E-005004D131EE}"),
    ROW(IID_IvksEnumDictionaryDependency, "{6014E8FE-8590-4EC8-894E-C7BDA7797FB6}"),
    ROW(IID_IvksEnumID, "{F43DF307-FF3D-11D2-BFF4-006097B78002}"),
    ROW(IID_IvksEnumObject, "{B83F43E4-9303-11D4-AA5D-005004D131EE}"),
    ROW(IID_IvksEnumObjectBiDirectional, "{E6B377B9-CA9E-486D-A9E7-A552AF226BC4}"),
    ROW(IID_IvksFastObject, "{9524E331-1E94-48F9-9FD5-53ED34719F00}"),
    ROW(IID_IvksFastObject2, "{099567B1-66D8-455F-A278-B59AB5C0D84B}"),
    ROW(IID_IvksFastStorage, "{B83F43E3-9303-11D4-AA5D-005004D131EE}"),
    ROW(IID_IvksHandleWrapper, "{7E466001-BE88-4CDA-961A-2356AA19C951}"),
    ROW(IID_IvksImportExportFilter, "{6F3C1492-04EC-11D4-AA1E-005004D131EE}"),
    ROW(IID_IvksImportExportFilter2, "{7009D103-D533-11D4-AA68-005004D131EE}"),
    ROW(IID_IvksInProcessClientWatcher, "{41286793-82D3-4873-9BF8-D6300C673CC5}"),
    ROW(IID_IvksInputStream, "{D57C1F31-7BAE-4034-A03E-6B2BA42C30F0}"),
    ROW(IID_IvksInternalStorage, "{A4AED0CC-2519-4CC4-82DE-5B1034CD53AE}"),
    ROW(IID_IvksMetaAttribute, "{F43DF301-FF3D-11D2-BFF4-006097B78002}"),
    ROW(IID_IvksObject, "{F43DF302-FF3D-11D2-BFF4-006097B78002}"),
    ROW(IID_IvksObject2, "{C4157DB1-6274-40EA-83E5-E88F65363441}"),
    ROW(IID_IvksObject3, "{A98B7684-2ACF-48D9-8F3B-C08E440A690A}"),
    ROW(IID_IvksObjectWithNeoID, "{211EB3BB-4F2F-453B-AC7F-DC8F29512402}"),
    ROW(IID_IvksOfflineResourceExpert, "{254A59C3-40F6-4B76-AA86-8532F6C9EE61}"),
    ROW(IID_IvksOptModsChangeTarget, "{3D3EC856-3D71-4F71-9787-0842FB70FF66}"),
    ROW(IID_IvksOutputStream, "{FC5B197F-1028-436C-8B08-95399DDEF6D7}"),
    ROW(IID_IvksPersistStream, "{5143D6F5-0009-45C3-995E-775F139953E3}"),
    ROW(IID_IvksDidevurRegistrarEx, "{C4CF07F4-CB55-434D-898C-77E855210305}"),
    ROW(IID_IvksQuery, "{3629FCC1-04B7-11D3-BFF4-006097B78002}"),
    ROW(IID_IvksQuery2, "{6A1E9879-A1D7-461A-8B9C-50E4E43CFB87}"),
    ROW(IID_IvksRegistrar, "{FCDFD763-1181-11D4-AA1E-005004D131EE}"),
    ROW(IID_IvksRegistrar2, "{CDB47B31-ECB3-11D4-AA6C-005004D131EE}"),
    ROW(IID_IvksResourceExpert2, "{7009D101-D533-11D4-AA68-005004D131EE}"),
    ROW(IID_IvksResourceExpert3, "{49202F4D-2DBF-465D-A3A3-77E23E03B506}"),
    ROW(IID_IvksResourceExpert4, "{94D936E4-8B92-42CE-9132-7E0F5199D71E}"),
    ROW(IID_IvksRootObject, "{0EB0AE78-97BB-44C3-8771-B67BECE02316}"),
    ROW(IID_IvksServerSynchronizedConfiguration, "{727CD651-7C49-45DA-883F-8CE07332AE69}"),
    ROW(IID_IvksServerSynchronizedConfiguration2, "{2126936C-35AF-46FD-A4FD-760F2AF55C9C}"),
    ROW(IID_IvksStorage, "{F43DF304-FF3D-11D2-BFF4-006097B78002}"),
    ROW(IID_IvksStorageForDowngrade, "{A8502562-26BF-49A7-A0D4-BF8EF6633E55}"),
    ROW(IID_IvksStorageImport, "{05F76C3A-C461-4818-8500-A8049273C05B}"),
    ROW(IID_IvksStorageImport2, "{251B89A1-93CD-41F2-A6DE-B6EA3BB0D37F}"),
    ROW(IID_IvksStorageObserver2, "{3B5E96D1-E0F0-11D4-AA68-005004D131EE}"),
    ROW(IID_IvksStorageObserver3, "{C5732C41-A660-4D11-9E87-74E6AEBEC1B7}"),
    ROW(IID_IvksStorageRelease, "{519D8621-C49A-4B9D-A0A5-E5DD67BA0CC8}"),
    ROW(IID_IvksStorageUpgraded, "{DA650AA0-7828-494F-90F2-4DCCA23902CE}"),
    ROW(IID_IvksSynchronizedConfiguration, "{D6DE0D39-16A8-47DA-848C-DD2DDA76D823}"),
    ROW(IID_IvksTransactionLockCfg, "{CC7ADA99-4E02-4F7A-87DA-03549B2BAFC4}"),
    ROW(CLSID_vksCfgObject, "{3623A2FF-0D71-4DC5-A17F-2B9A46E73249}"),
    ROW(CLSID_vksIpcObject, "{C2F1829D-1F12-4ECF-89CC-69D64B19C464}"),
    ROW(CLSID_vksNeoBlob, "{95F48671-9D2A-11D3-AA06-005004D131EE}"),
    ROW(CLSID_vksNeoClass, "{815E26C2-7D9C-11D3-AA03-005004D131EE}"),
    ROW(CLSID_vksNeoConfiguration, "{997885E1-7D9C-11D3-AA03-005004D131EE}"),
    ROW(CLSID_vksNeoEnumAttributeID, "{95F48674-9D2A-11D3-AA06-005004D131EE}"),
    ROW(CLSID_vksNeoEnumID, "{95F48673-9D2A-11D3-AA06-005004D131EE}"),
    ROW(CLSID_vksNeoEnumObject, "{DCDBB091-2432-4A20-ACB2-055F2749BBFC}"),
    ROW(CLSID_vksNeoMetaAttribute, "{95F48675-9D2A-11D3-AA06-005004D131EE}"),
    ROW(CLSID_vksNeoObject, "{815E26C3-7D9C-11D3-AA03-005004D131EE}"),
    ROW(CLSID_vksNeoQuery, "{95F48672-9D2A-11D3-AA06-005004D131EE}"),
    ROW(CLSID_vksNeoStorage, "{997885E2-7D9C-11D3-AA03-005004D131EE}"),
};

#undef ROW

// Reads the registry form field by field, so that the expectation holds on
// either byte order.
GUID parseRegistryForm(const char* text) {
    unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    const int fields = sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0],
                              &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]);
    EXPECT_EQ(fields, 11) << text;
    GUID guid;
    guid.Data1 = d1;
    guid.Data2 = static_cast<uint16_t>(d2);
    guid.Data3 = static_cast<uint16_t>(d3);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(b[i]);
    return guid;
}

// Compares the three numeric fields as numbers and the remaining eight bytes in one go; Data4 is a
// plain byte array, so memcmp gives exact equality there.
bool sameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           memcmp(a.Data4, b.Data4, 8) == 0;
}

// The module's own definitions, looked up in the module itself: the
// executable may hold copies of the constants it links.
void* moduleHandle() {
    // RTLD_NOLOAD only yields a handle when the library is already in the process, so the lookups
    // examine the copy the executable runs with and never load another. It gives null otherwise.
    // The static makes this happen once, and the handle is kept until the process ends.
    static void* handle = dlopen("libvksutils.so", RTLD_NOW | RTLD_NOLOAD);
    return handle;
}

TEST(ExportedGuids, EachIsExportedUnderItsNameWithItsValue) {
    ASSERT_NE(moduleHandle(), nullptr) << dlerror();
    // Guards the table itself: a row lost in an edit would otherwise just go untested.
    EXPECT_EQ(sizeof(k_constants) / sizeof(k_constants[0]), 79u);
    for (const Constant& constant : k_constants) {
        // Adds the constant's name to any failure in this round of the loop, as the field
        // comparisons below do not say which row they belong to.
        SCOPED_TRACE(constant.name);
        const void* found = dlsym(moduleHandle(), constant.name);
        // Fatal, because the pointer is dereferenced below; the first missing export therefore
        // ends the test and later rows are not looked at.
        ASSERT_NE(found, nullptr);
        const GUID expected = parseRegistryForm(constant.text);
        // First the exported object, then the linked one. The cast gives both list elements the
        // same type, which the braced list needs to deduce its element type.
        for (const GUID* actual : {static_cast<const GUID*>(found), constant.linked}) {
            EXPECT_EQ(actual->Data1, expected.Data1);
            EXPECT_EQ(actual->Data2, expected.Data2);
            EXPECT_EQ(actual->Data3, expected.Data3);
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(actual->Data4[i], expected.Data4[i]) << "byte " << i;
            }
        }
    }
}

TEST(ExportedGuids, NoTwoAreEqual) {
    const size_t count = sizeof(k_constants) / sizeof(k_constants[0]);
    for (size_t i = 0; i < count; ++i) {
        // Starting at i + 1 visits each unordered pair once and never compares a row with itself:
        // 79 rows give 79 * 78 / 2 = 3081 comparisons.
        for (size_t j = i + 1; j < count; ++j) {
            EXPECT_FALSE(sameGuid(*k_constants[i].linked, *k_constants[j].linked))
                << k_constants[i].name << " and " << k_constants[j].name;
        }
    }
    // Neighbours that differ in one digit only.
    EXPECT_EQ(IID_IvksRegistrar.Data1 + 1, IID_IvksEnumComponent.Data1);
}

}  // namespace
