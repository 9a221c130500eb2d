// Attribute types in the six naming schemes, read back from their names, and
// mapped to data types, typed tags and attribute identifiers.

#include <gtest/gtest.h>

#include <string>

#include "vksutils/vksutils.h"

namespace {

// Drives the attribute type functions of the library from one table and checks each answer against
// literals, so the expectations do not depend on the code under test. A row carries one type code
// and its answer from ten functions: six names, two data types and two attribute identifiers. The
// later tests cover what the table cannot show: pointer identity of the names, parsing a name
// back, joining tags, and converting whole tags between the internal and external views. The two
// views differ in a single row, the one for reference arrays. The tests share nothing but the
// library and can run in any order.
struct TypeRow {
    uint32_t code;
    const char16_t* name;
    const char16_t* enumerator;
    const char16_t* vksType;
    const char16_t* neoType;
    const char16_t* neoDataType;
    const char16_t* neoTypeName;
    uint16_t internalDataType;
    uint16_t externalDataType;
    uint16_t internalId5;  // identifier of attribute number 5
    uint16_t externalId5;
};

const TypeRow k_Rows[] = {
    {0, u"unspecified", u"vksUnspecifiedType", u"!!! BAD TYPE", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x0005, 0x0005},
    {1, u"i32", u"vksI32Type", u"i32", u"long", u"kNeoLongDataType", u"kNeoLongType", 0x5AC0,
     0x5AC0, 0x0005, 0x0005},
    {2, u"u32", u"vksU32Type", u"u32", u"unsigned long", u"kNeoULongDataType", u"kNeoULongType",
     0x58C0, 0x58C0, 0x0005, 0x0005},
    {3, u"f64", u"vksF64Type", u"f64", u"double", u"kNeoDoubleDataType", u"kNeoDoubleType", 0x68C0,
     0x68C0, 0x0005, 0x0005},
    {4, u"string", u"vksStringType", u"wstring", u"ENeoUnicode", u"kNeoBlobUnicodeDataType",
     u"kNeoBlobUnicodeType", 0xB8C0, 0xB8C0, 0x0005, 0x0005},
    {5, u"reference", u"vksReferenceType", u"IvksObject*", u"TNeoIDSwizzler<CNeoPersist>",
     u"kNeoIDSwizzlerDataType", u"kNeoIDSwizzlerType", 0x20C0, 0x20C0, 0x0005, 0x0005},
    {6, u"guid", u"vksGuidType", u"GUID", u"ENeoGuid", u"kNeoGuidDataType", u"kNeoGuidType", 0xE0C1,
     0xE0C1, 0x0005, 0x0005},
    {7, u"blob", u"vksBlobType", u"IvksBlob*", u"ENeoBlob", u"kNeoBlobDataType", u"kNeoBlobType",
     0xE2C0, 0xE2C0, 0x0005, 0x0005},
    {8, u"i32_array", u"vksI32ArrayType", u"i32[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x2005, 0x2005},
    {9, u"u32_array", u"vksU32ArrayType", u"u32[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x4005, 0x4005},
    {10, u"f64_array", u"vksF64ArrayType", u"f64[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x6005, 0x6005},
    {11, u"string_array", u"vksStringArrayType", u"wstring[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x8005, 0x8005},
    {12, u"reference_array", u"vksReferenceArrayType", u"IvksObject*[]", u"ENeoBlob",
     u"kNeoBlobDataType", u"kNeoBlobType", 0xE2C0, 0xEEC0, 0xC005, 0x0005},
    {13, u"guid_array", u"vksGuidArrayType", u"GUID[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0xA005, 0xA005},
    {14, u"fast_reference", u"vksFastReferenceType", u"IvksObject*", u"long", u"kNeoLongDataType",
     u"kNeoLongType", 0x5AC0, 0x5AC0, 0x0005, 0x0005},
    // Every other code is the unspecified type.
    {15, u"unspecified", u"vksUnspecifiedType", u"!!! BAD TYPE", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x0005, 0x0005},
    {0x80000000u, u"unspecified", u"vksUnspecifiedType", u"!!! BAD TYPE", u"ENeoBlob",
     u"kNeoBlobDataType", u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x0005, 0x0005},
    {0xFFFFFFFFu, u"unspecified", u"vksUnspecifiedType", u"!!! BAD TYPE", u"ENeoBlob",
     u"kNeoBlobDataType", u"kNeoBlobType", 0xE2C0, 0xE2C0, 0x0005, 0x0005},
};

TEST(AttributeTypes, AreNamedAndMappedInEveryScheme) {
    for (const TypeRow& row : k_Rows) {
        SCOPED_TRACE(row.code);
        // The cast carries codes without a named type, such as 15 or 0xFFFFFFFF, into the
        // functions, which must answer them as they answer code 0.
        const vksAttributeType type = static_cast<vksAttributeType>(row.code);
        // Wrapping the result in a string compares the characters; two bare pointers would be
        // compared by address.
        EXPECT_EQ(std::u16string(vksAttributeTypeToString(type)), row.name);
        EXPECT_EQ(std::u16string(vksAttributeTypeToString2(type)), row.enumerator);
        EXPECT_EQ(std::u16string(vksAttributeTypeToVksTypeString(type)), row.vksType);
        EXPECT_EQ(std::u16string(vksAttributeTypeToNeoTypeString(type)), row.neoType);
        EXPECT_EQ(std::u16string(vksAttributeTypeToNeoDataTypeString(type)), row.neoDataType);
        EXPECT_EQ(std::u16string(vksAttributeTypeToNeoTypeName(type)), row.neoTypeName);
        EXPECT_EQ(vksAttributeTypeToInternalNeoDataType(type), row.internalDataType);
        EXPECT_EQ(vksAttributeTypeToExternalNeoDataType(type), row.externalDataType);
        EXPECT_EQ(vksMakeInternalAttributeID(5, type), row.internalId5);
        EXPECT_EQ(vksMakeExternalAttributeID(5, type), row.externalId5);
    }
}

// Compares addresses, not characters: asking twice must give the same pointer, and an unknown code
// such as 99 must give the very pointer of the unspecified type. A function that built its text on
// each call would fail here.
TEST(AttributeTypes, NamesAreConstantText) {
    EXPECT_EQ(vksAttributeTypeToString(vksI32Type), vksAttributeTypeToString(vksI32Type));
    EXPECT_EQ(vksAttributeTypeToVksTypeString(static_cast<vksAttributeType>(99)),
              vksAttributeTypeToVksTypeString(vksUnspecifiedType));
}

TEST(AttributeTypeFromString, ReadsEveryNameInAnyCase) {
    struct Case {
        const WCHAR* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {u"i32", 1},
        {u"I32", 1},
        {u"u32", 2},
        {u"F64", 3},
        {u"guid", 6},
        {u"Blob", 7},
        {u"string", 4},
        {u"ref", 5},
        {u"REF", 5},
        {u"Reference", 5},
        {u"fast_reference", 14},
        {u"i32_array", 8},
        {u"i32 array", 8},
        {u"u32_array", 9},
        {u"U32 Array", 9},
        {u"f64_array", 10},
        {u"f64 array", 10},
        {u"guid_array", 13},
        {u"Guid Array", 13},
        {u"string_array", 11},
        {u"string array", 11},
        {u"ref_array", 12},
        {u"ref array", 12},
        {u"fast_reference_array", 12},
        {u"fast reference array", 12},
        {u"reference_array", 12},
        {u"Reference Array", 12},
        // Not names of a type: the unspecified type.
        {u"wstring", 0},
        {u"unspecified", 0},
        {u"fast reference", 0},
        {u"i32[]", 0},
        {u"vksI32Type", 0},
        {u"long", 0},
        {u" i32", 0},
        {u"i32 ", 0},
        {u"i32  array", 0},
        {u"i3", 0},
        {u"", 0},
        {u"\u0149\u0133\u0132", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(vksAttributeTypeFromString(c.text)), c.expected)
            << (c.text ? std::u16string(c.text).size() : 0) << " units";
    }
}

TEST(AttributeTypeFromString, ReadsBackEveryTypeName) {
    // Stops at 14 because higher codes are also named "unspecified" and would read back as 0. Code
    // 0 itself comes back because its name is not recognised and falls to the same answer.
    for (uint32_t code = 0; code <= 14; ++code) {
        const vksAttributeType type = static_cast<vksAttributeType>(code);
        EXPECT_EQ(vksAttributeTypeFromString(vksAttributeTypeToString(type)), type) << code;
    }
}

TEST(TypedTags, JoinDataTypeAndIdentifier) {
    // The data type fills the high 16 bits and the identifier the low 16: 0x5AC0 << 16 | 0x0012.
    EXPECT_EQ(vksNeoMakeTypedTag(0x5AC0, 0x0012), 0x5AC00012u);
    EXPECT_EQ(vksNeoMakeTypedTag(0xFFFF, 0xFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(vksNeoMakeTypedTag(0, 0), 0u);
    struct Case {
        uint16_t dataType;
        int32_t blob;
    };
    // The whole 16-bit value must match: 0xE2C0 counts as a blob but 0xE2C1 does not. Neither does
    // 0xEEC0, although it marks an external reference array.
    const Case cases[] = {{0xB8C0, 1}, {0xE2C0, 1}, {0xE0C1, 0}, {0xEEC0, 0},
                          {0x5AC0, 0}, {0x0000, 0}, {0xE2C1, 0}};
    for (const Case& c : cases) EXPECT_EQ(vksIsNeoBlob(c.dataType), c.blob) << c.dataType;
}

// The kind is combined with the number without clearing the number's own top bits: 0x2005 with
// kind 6 (0xC000) gives 0xE005, which reads as kind 7. Callers therefore have to keep numbers at
// or below 0x1FFF, the largest that leaves the kind intact, as 0x1FFF with 0xA000 giving 0xBFFF
// shows.
TEST(AttributeIds, KeepNumberBitsTheCallerPasses) {
    EXPECT_EQ(vksMakeInternalAttributeID(0xFFFF, vksI32Type), 0xFFFF);
    EXPECT_EQ(vksMakeInternalAttributeID(0x2005, vksReferenceArrayType), 0xE005);
    EXPECT_EQ(vksMakeExternalAttributeID(0x2005, vksReferenceArrayType), 0x2005);
    EXPECT_EQ(vksMakeInternalAttributeID(0x1FFF, vksGuidArrayType), 0xBFFF);
}

TEST(AttributeIds, ConvertReferenceArraysBetweenViews) {
    struct Case {
        uint32_t external;
        uint32_t internal;
    };
    // Reference arrays change; the attribute number is kept, the array kind
    // bits of an external tag are dropped.
    const Case changed[] = {
        {0xEEC00005u, 0xE2C0C005u},
        {0xEEC01FFFu, 0xE2C0DFFFu},
        {0xEEC0E005u, 0xE2C0C005u},
        {0xEEC00000u, 0xE2C0C000u},
    };
    for (const Case& c : changed) {
        EXPECT_EQ(vksAttributeIDExternalToInternal(c.external), c.internal)
            << std::hex << c.external;
    }
    EXPECT_EQ(vksAttributeIDInternalToExternal(0xE2C0C005u), 0xEEC00005u);
    EXPECT_EQ(vksAttributeIDInternalToExternal(0xE2C0DFFFu), 0xEEC01FFFu);
    // Everything else passes both ways unchanged: other data types, and
    // internal blobs whose array kind is not 6.
    const uint32_t unchanged[] = {0x5AC00005u, 0xE2C00005u, 0xE2C0A005u, 0xE2C0E005u,
                                  0xE0C1C005u, 0xEEC10005u, 0x00000000u, 0xFFFFFFFFu};
    for (uint32_t tag : unchanged) {
        EXPECT_EQ(vksAttributeIDExternalToInternal(tag), tag) << std::hex << tag;
        EXPECT_EQ(vksAttributeIDInternalToExternal(tag), tag) << std::hex << tag;
    }
}

}  // namespace
