// One attribute value of a store object, read as text or written from text,
// through the store's object interfaces.
//
// Every interface this file obtains is released, and every string or element
// it receives is freed, on every path: each is held by an owner from the
// moment it arrives, so an early return or an exhausted heap cannot skip the
// release.  A method that fails hands nothing over (the COM rule), so what it
// left in an out-parameter is not touched.  The results of the object's
// methods are passed on unchanged.

#include <stddef.h>

#include <string>
#include <vector>

#include "api/number_format.h"
#include "frame/wide_result.h"
#include "foundation/guid_text.h"
#include "frame/entry_frame.h"
#include "vksutils/vksobject.h"
#include "vksutils/vksutils.h"

namespace {

// One reference of an interface, released when the owner goes.
template <typename Interface>
class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (pointer_ != nullptr) pointer_->Release();
    }

    Interface** out() { return &pointer_; }
    // After a failed call: whatever is in the slot was not handed over.
    void forget() { pointer_ = nullptr; }
    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }

private:
    Interface* pointer_ = nullptr;
};

// A string of the module heap handed over by the object, freed when the
// owner goes.
class HeldString {
public:
    HeldString() = default;
    HeldString(const HeldString&) = delete;
    HeldString& operator=(const HeldString&) = delete;
    ~HeldString() { vksFree(text_); }

    WCHAR** out() { return &text_; }
    void forget() { text_ = nullptr; }
    const WCHAR* get() const { return text_; }

private:
    WCHAR* text_ = nullptr;
};

const GUID k_ZeroGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const char16_t k_NullElement[] = u"NULL";

void appendNarrow(std::u16string& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

// Numbers are written as the number-to-text functions write them.
template <typename Number>
void appendNumber(std::u16string& out, Number value) {
    char buffer[zq::vyn::k_NumberTextCapacity];
    appendNarrow(out, buffer, zq::vyn::formatNumber(buffer, value));
}

void appendGuid(std::u16string& out, const GUID& guid) {
    char16_t text[zq::vyn::k_GuidTextLength + 1];
    zq::vyn::formatGuidText(guid, text);
    out.append(text, zq::vyn::k_GuidTextLength);
}

// A referenced object is written as its identifier.
HRESULT appendReference(std::u16string& out, IvksObject* reference) {
    GUID id = k_ZeroGuid;
    const HRESULT result = reference->GetID(&id);
    if (FAILED(result)) return result;
    appendGuid(out, id);
    return result;
}

// What each kind of array element needs: how it is written and what the
// receiver must do with it afterwards.
template <typename Element>
struct ElementRules;

template <typename Number>
struct NumberRules {
    static HRESULT append(std::u16string& out, Number value) {
        appendNumber(out, value);
        return S_OK;
    }
    static void dispose(Number&) {}
};

template <>
struct ElementRules<int32_t> : NumberRules<int32_t> {
    static constexpr auto getter = &IvksObject::GetI32Array;
};
template <>
struct ElementRules<uint32_t> : NumberRules<uint32_t> {
    static constexpr auto getter = &IvksObject::GetU32Array;
};
template <>
struct ElementRules<double> : NumberRules<double> {
    static constexpr auto getter = &IvksObject::GetF64Array;
};

template <>
struct ElementRules<GUID> {
    static constexpr auto getter = &IvksObject::GetGuidArray;
    static HRESULT append(std::u16string& out, const GUID& value) {
        appendGuid(out, value);
        return S_OK;
    }
    static void dispose(GUID&) {}
};

// String elements are written as they are, without quotes or escapes.
template <>
struct ElementRules<WCHAR*> {
    static constexpr auto getter = &IvksObject::GetStringArray;
    static HRESULT append(std::u16string& out, const WCHAR* value) {
        if (value != nullptr) out.append(value);
        return S_OK;
    }
    static void dispose(WCHAR*& value) {
        vksFree(value);
        value = nullptr;
    }
};

template <>
struct ElementRules<IvksObject*> {
    static constexpr auto getter = &IvksObject::GetReferenceArray;
    static HRESULT append(std::u16string& out, IvksObject* value) {
        if (value == nullptr) {
            out.append(k_NullElement);
            return S_OK;
        }
        return appendReference(out, value);
    }
    static void dispose(IvksObject*& value) {
        if (value != nullptr) value->Release();
        value = nullptr;
    }
};

// The elements the object filled in, each disposed of once: as soon as it is
// written, or when the owner goes.
template <typename Element>
class HeldElements {
public:
    explicit HeldElements(ULONG capacity) : elements_(capacity) {}
    HeldElements(const HeldElements&) = delete;
    HeldElements& operator=(const HeldElements&) = delete;
    ~HeldElements() {
        for (ULONG i = 0; i < filled_; ++i) ElementRules<Element>::dispose(elements_[i]);
    }

    Element* buffer() { return elements_.data(); }
    ULONG capacity() const { return static_cast<ULONG>(elements_.size()); }
    // An object that claims more than the buffer holds filled the buffer.
    void setFilled(ULONG filled) { filled_ = filled < capacity() ? filled : capacity(); }
    ULONG filled() const { return filled_; }
    Element& operator[](ULONG i) { return elements_[i]; }

private:
    std::vector<Element> elements_;
    ULONG filled_ = 0;
};

// "{", the elements separated by ",", "}".  The first call asks for the
// number of elements; an empty array is "{}" with that call's answer, a
// failed one passes its answer on.  The second call fills a buffer of that
// many elements; its answer is the result.
template <typename Element>
HRESULT appendArray(IvksObject* object, uint16_t attr, std::u16string& out) {
    constexpr auto getter = ElementRules<Element>::getter;
    out.push_back(u'{');
    ULONG count = 0;
    const HRESULT counted = (object->*getter)(attr, 0, nullptr, &count);
    if (FAILED(counted) || count == 0) {
        out.push_back(u'}');
        return counted;
    }
    if (count > std::vector<Element>().max_size()) return E_OUTOFMEMORY;
    HeldElements<Element> elements(count);
    ULONG filled = 0;
    const HRESULT result = (object->*getter)(attr, count, elements.buffer(), &filled);
    if (FAILED(result)) return result;
    elements.setFilled(filled);
    for (ULONG i = 0; i < elements.filled(); ++i) {
        if (i != 0) out.push_back(u',');
        const HRESULT written = ElementRules<Element>::append(out, elements[i]);
        if (FAILED(written)) return written;
        ElementRules<Element>::dispose(elements[i]);
    }
    out.push_back(u'}');
    return result;
}

// Finds the attribute's type through the object's class and meta-attribute,
// which stay held by the caller until it is done with the value: the
// meta-attribute is released before the class.
HRESULT attributeTypeOf(IvksObject* object, uint16_t attr, Held<IvksClass>& objectClass,
                        Held<IvksMetaAttribute>& metaAttribute, vksAttributeType& type) {
    HRESULT result = object->GetClass(objectClass.out());
    if (FAILED(result)) {
        objectClass.forget();
        return result;
    }
    if (objectClass.get() == nullptr) return E_FAIL;
    result = objectClass->GetMetaAttribute(attr, metaAttribute.out());
    if (FAILED(result)) {
        metaAttribute.forget();
        return result;
    }
    if (metaAttribute.get() == nullptr) return E_FAIL;
    return metaAttribute->GetAttributeType(&type);
}

// The value's text.  hasText is false when the value is a null string.
HRESULT valueText(IvksObject* object, uint16_t attr, vksAttributeType type, std::u16string& out,
                  bool& hasText) {
    hasText = true;
    HRESULT result;
    switch (type) {
        case vksI32Type: {
            int32_t value = 0;
            result = object->GetI32(attr, &value);
            if (SUCCEEDED(result)) appendNumber(out, value);
            return result;
        }
        case vksU32Type: {
            uint32_t value = 0;
            result = object->GetU32(attr, &value);
            if (SUCCEEDED(result)) appendNumber(out, value);
            return result;
        }
        case vksF64Type: {
            double value = 0;
            result = object->GetF64(attr, &value);
            if (SUCCEEDED(result)) appendNumber(out, value);
            return result;
        }
        case vksStringType: {
            HeldString value;
            result = object->GetString(attr, value.out());
            if (FAILED(result)) {
                value.forget();
                return result;
            }
            // A null string reads as a null text.
            if (value.get() != nullptr) {
                out.append(value.get());
            } else {
                hasText = false;
            }
            return result;
        }
        case vksGuidType: {
            GUID value = k_ZeroGuid;
            result = object->GetGuid(attr, &value);
            if (SUCCEEDED(result)) appendGuid(out, value);
            return result;
        }
        case vksReferenceType: {
            Held<IvksObject> reference;
            result = object->GetReference(attr, reference.out());
            if (FAILED(result)) {
                reference.forget();
                return result;
            }
            if (reference.get() == nullptr) {
                appendGuid(out, k_ZeroGuid);
                return result;
            }
            const HRESULT identified = appendReference(out, reference.get());
            return FAILED(identified) ? identified : result;
        }
        case vksI32ArrayType:
            return appendArray<int32_t>(object, attr, out);
        case vksU32ArrayType:
            return appendArray<uint32_t>(object, attr, out);
        case vksF64ArrayType:
            return appendArray<double>(object, attr, out);
        case vksStringArrayType:
            return appendArray<WCHAR*>(object, attr, out);
        case vksReferenceArrayType:
            return appendArray<IvksObject*>(object, attr, out);
        case vksGuidArrayType:
            return appendArray<GUID>(object, attr, out);
        default:
            // Blobs, fast references and unspecified types have no text.
            return E_FAIL;
    }
}

}  // namespace

// The caller's pointer receives the text only on success; on failure it is
// left as it was.  A null store object, like a null out-pointer, answers
// E_POINTER without calling anything.
extern "C" HRESULT vksGetAttributeValueAsString(IvksObject* object, uint16_t attributeId,
                                                WCHAR** text) {
    return vksGuarded([&]() -> HRESULT {
        if (text == nullptr || object == nullptr) return E_POINTER;
        std::u16string value;
        bool hasText = false;
        HRESULT result;
        {
            Held<IvksClass> objectClass;
            Held<IvksMetaAttribute> metaAttribute;
            vksAttributeType type = vksUnspecifiedType;
            result = attributeTypeOf(object, attributeId, objectClass, metaAttribute, type);
            if (SUCCEEDED(result)) result = valueText(object, attributeId, type, value, hasText);
        }
        if (FAILED(result)) return result;
        WCHAR* handed = nullptr;
        if (hasText) {
            handed = zq::vyn::newWideText(value.data(), value.size());
            if (handed == nullptr) return E_OUTOFMEMORY;
        }
        *text = handed;
        return result;
    });
}

// Text that does not parse sets what the parsers give for it (0, or the
// all-zero GUID); only types without a text form refuse, and then nothing is
// set.
extern "C" HRESULT vksSetAttributeValueFromString(IvksObject* object, uint16_t attributeId,
                                                  const WCHAR* text) {
    return vksGuarded([&]() -> HRESULT {
        if (object == nullptr) return E_POINTER;
        Held<IvksClass> objectClass;
        Held<IvksMetaAttribute> metaAttribute;
        vksAttributeType type = vksUnspecifiedType;
        const HRESULT result =
            attributeTypeOf(object, attributeId, objectClass, metaAttribute, type);
        if (FAILED(result)) return result;
        switch (type) {
            case vksI32Type:
                return object->SetI32(attributeId, vksI32FromString(text));
            case vksU32Type:
                return object->SetU32(attributeId, vksU32FromString(text));
            case vksF64Type:
                return object->SetF64(attributeId, vksF64FromString(text));
            case vksStringType:
                return object->SetString(attributeId, text);
            case vksGuidType:
                return object->SetGuid(attributeId, vksGuidFromString(text));
            default:
                return E_FAIL;
        }
    });
}
