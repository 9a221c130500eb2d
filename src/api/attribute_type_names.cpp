// The names of attribute types in the six naming schemes of the store, and
// the reading of a type from its name.  Every code outside the table is named
// as the unspecified type.

#include "foundation/text_match.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

using zq::vyn::textMatches;

namespace {

// Translates between attribute type codes and text through two constant tables that are separate
// from each other. Going from code to text, an exported function passes a small column picker to
// nameIn, which finds the row through namesOf inside the entry guard and returns one field of it.
// Going from text to code, vksAttributeTypeFromString scans k_ReadableNames and does not look at
// the name table. The names returned are string literals, so callers must not free them, and no
// call depends on an earlier one.
struct TypeNames {
    const WCHAR* name;         // vksAttributeTypeToString
    const WCHAR* enumerator;   // vksAttributeTypeToString2
    const WCHAR* vksType;      // vksAttributeTypeToVksTypeString
    const WCHAR* neoType;      // vksAttributeTypeToNeoTypeString
    const WCHAR* neoDataType;  // vksAttributeTypeToNeoDataTypeString
    const WCHAR* neoTypeName;  // vksAttributeTypeToNeoTypeName
};

// Indexed by the type code; row 0 also names every code beyond the table.
const TypeNames k_TypeNames[] = {
    {u"unspecified", u"vksUnspecifiedType", u"!!! BAD TYPE", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType"},
    {u"i32", u"vksI32Type", u"i32", u"long", u"kNeoLongDataType", u"kNeoLongType"},
    {u"u32", u"vksU32Type", u"u32", u"unsigned long", u"kNeoULongDataType", u"kNeoULongType"},
    {u"f64", u"vksF64Type", u"f64", u"double", u"kNeoDoubleDataType", u"kNeoDoubleType"},
    {u"string", u"vksStringType", u"wstring", u"ENeoUnicode", u"kNeoBlobUnicodeDataType",
     u"kNeoBlobUnicodeType"},
    {u"reference", u"vksReferenceType", u"IvksObject*", u"TNeoIDSwizzler<CNeoPersist>",
     u"kNeoIDSwizzlerDataType", u"kNeoIDSwizzlerType"},
    {u"guid", u"vksGuidType", u"GUID", u"ENeoGuid", u"kNeoGuidDataType", u"kNeoGuidType"},
    {u"blob", u"vksBlobType", u"IvksBlob*", u"ENeoBlob", u"kNeoBlobDataType", u"kNeoBlobType"},
    {u"i32_array", u"vksI32ArrayType", u"i32[]", u"ENeoBlob", u"kNeoBlobDataType", u"kNeoBlobType"},
    {u"u32_array", u"vksU32ArrayType", u"u32[]", u"ENeoBlob", u"kNeoBlobDataType", u"kNeoBlobType"},
    {u"f64_array", u"vksF64ArrayType", u"f64[]", u"ENeoBlob", u"kNeoBlobDataType", u"kNeoBlobType"},
    {u"string_array", u"vksStringArrayType", u"wstring[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType"},
    {u"reference_array", u"vksReferenceArrayType", u"IvksObject*[]", u"ENeoBlob",
     u"kNeoBlobDataType", u"kNeoBlobType"},
    {u"guid_array", u"vksGuidArrayType", u"GUID[]", u"ENeoBlob", u"kNeoBlobDataType",
     u"kNeoBlobType"},
    {u"fast_reference", u"vksFastReferenceType", u"IvksObject*", u"long", u"kNeoLongDataType",
     u"kNeoLongType"},
};

// Counted from the table, so a new row widens the accepted range by itself. With 15 rows, codes 0
// to 14 have a row of their own; a new row must stand at the position equal to its code.
constexpr uint32_t k_TypeCount = sizeof(k_TypeNames) / sizeof(k_TypeNames[0]);

const TypeNames& namesOf(vksAttributeType type) {
    // The unsigned cast lets the single comparison below reject both ends: a code of -1 becomes
    // 4294967295, is not below 15 and gets row 0.
    const uint32_t code = static_cast<uint32_t>(type);
    return k_TypeNames[code < k_TypeCount ? code : 0];
}

// The names a type is read from, tried in this order.  There is no code of
// its own for an array of fast references: its names read as a reference
// array.  "unspecified" and "wstring" are not read.
struct TypeName {
    // Narrow text, while callers pass WCHAR text; textMatches takes the two widths as they are.
    const char* text;
    vksAttributeType type;
};

// Several spellings may lead to one type. Array names are listed with an underscore and with a
// space, but the single fast reference only with an underscore.
const TypeName k_ReadableNames[] = {
    {"i32", vksI32Type},
    {"u32", vksU32Type},
    {"f64", vksF64Type},
    {"guid", vksGuidType},
    {"blob", vksBlobType},
    {"string", vksStringType},
    {"ref", vksReferenceType},
    {"reference", vksReferenceType},
    {"fast_reference", vksFastReferenceType},
    {"i32_array", vksI32ArrayType},
    {"i32 array", vksI32ArrayType},
    {"u32_array", vksU32ArrayType},
    {"u32 array", vksU32ArrayType},
    {"f64_array", vksF64ArrayType},
    {"f64 array", vksF64ArrayType},
    {"guid_array", vksGuidArrayType},
    {"guid array", vksGuidArrayType},
    {"string_array", vksStringArrayType},
    {"string array", vksStringArrayType},
    {"ref_array", vksReferenceArrayType},
    {"ref array", vksReferenceArrayType},
    {"fast_reference_array", vksReferenceArrayType},
    {"fast reference array", vksReferenceArrayType},
    {"reference_array", vksReferenceArrayType},
    {"reference array", vksReferenceArrayType},
};

template <typename Pick>
const WCHAR* nameIn(vksAttributeType type, Pick pick) {
    // The fallback argument is evaluated before the guard is entered, so row 0's name is ready
    // without the lambda. The picker therefore runs on row 0 even for a valid code, and must do no
    // more than read a field.
    return vksGuardedValue<const WCHAR*>(pick(k_TypeNames[0]),
                                         [&]() -> const WCHAR* { return pick(namesOf(type)); });
}

}  // namespace

extern "C" const WCHAR* vksAttributeTypeToString(vksAttributeType type) {
    return nameIn(type, [](const TypeNames& names) { return names.name; });
}

extern "C" const WCHAR* vksAttributeTypeToString2(vksAttributeType type) {
    return nameIn(type, [](const TypeNames& names) { return names.enumerator; });
}

// Not unique per type: references and fast references both give "IvksObject*".
extern "C" const WCHAR* vksAttributeTypeToVksTypeString(vksAttributeType type) {
    return nameIn(type, [](const TypeNames& names) { return names.vksType; });
}

// Blobs, all arrays and the unspecified type share "ENeoBlob", and a fast reference gives "long"
// as i32 does, so the type cannot be recovered from this name.
extern "C" const WCHAR* vksAttributeTypeToNeoTypeString(vksAttributeType type) {
    return nameIn(type, [](const TypeNames& names) { return names.neoType; });
}

// Follows the internal view of the data types: a reference array is named as a blob here, although
// vksAttributeTypeToExternalNeoDataType gives it a data type of its own.
extern "C" const WCHAR* vksAttributeTypeToNeoDataTypeString(vksAttributeType type) {
    return nameIn(type, [](const TypeNames& names) { return names.neoDataType; });
}

extern "C" const WCHAR* vksAttributeTypeToNeoTypeName(vksAttributeType type) {
    return nameIn(type, [](const TypeNames& names) { return names.neoTypeName; });
}

// Unmatched text and the guard's fallback give the same answer, so a caller cannot tell them apart
// by the result.
extern "C" vksAttributeType vksAttributeTypeFromString(const WCHAR* text) {
    return vksGuardedValue<vksAttributeType>(vksUnspecifiedType, [&]() -> vksAttributeType {
        for (const TypeName& name : k_ReadableNames) {
            if (textMatches(text, name.text)) return name.type;
        }
        return vksUnspecifiedType;
    });
}
