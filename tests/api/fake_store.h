// A small in-memory store for the value functions: an object with its class
// and meta-attributes, and objects it refers to.  Every call that can fail is
// a numbered step of a shared script, so that a test can make any one of them
// fail; every reference and every handed-out string is accounted for.
#ifndef VKS_TESTS_API_FAKE_STORE_H
#define VKS_TESTS_API_FAKE_STORE_H

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "vksutils/vksobject.h"
#include "vksutils/vksutils.h"

namespace vks_test {

// The calls of one scenario, in order, and the one that is made to fail.
struct Script {
    int steps = 0;                 // calls that may fail, so far
    int failAt = 0;                // the step that fails; 0 for none
    HRESULT success = S_OK;        // what the calls answer when they succeed
    std::vector<std::string> log;  // every call, releases included

    // Gives every step its own code, so a test can tell which failure reached it: step 3 answers
    // 0x80041003. The top bit is set, which makes FAILED true. The sum is formed unsigned and
    // converted afterwards.
    static HRESULT failureOf(int step) { return static_cast<HRESULT>(0x80041000u + step); }

    // Logs before deciding, so the failing call is in the log as well. Anything logged after it
    // shows what the caller did to clean up.
    HRESULT step(const std::string& call) {
        log.push_back(call);
        ++steps;
        return steps == failAt ? failureOf(steps) : success;
    }

    // Joins the log with single blanks for comparison with one literal, such as "GetClass
    // GetMetaAttribute Release(class)"; an empty log gives an empty string.
    std::string calls() const {
        std::string joined;
        for (const std::string& call : log) joined += (joined.empty() ? "" : " ") + call;
        return joined;
    }
};

// Reference counting without deletion: the scenario owns its objects and
// checks that each is back at its one reference when a call is done.
template <typename Interface>
class Counted : public Interface {
public:
    // The script is held by reference and shared by the objects of a scenario, so it must outlive
    // them. Sharing it is what numbers calls on different objects in one sequence.
    Counted(Script& script, std::string name) : script_(script), name_(std::move(name)) {}
    virtual ~Counted() = default;

    // Not a scripted step and not logged: it clears the out pointer and refuses, whatever failAt
    // says.
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object != nullptr) *object = nullptr;
        return E_NOINTERFACE;
    }
    // Leaves no trace in the log; a missing or surplus AddRef shows only in the final count.
    ULONG AddRef() override { return ++references_; }
    // Logged directly and not through step(), because a release cannot fail and must not shift the
    // step numbers. The entry is written before the check, so a surplus release appears in the log
    // too.
    ULONG Release() override {
        script_.log.push_back("Release(" + name_ + ")");
        // Stops at zero, since the count is unsigned and one more decrement would wrap to a huge
        // value.
        if (references_ == 0) {
            ADD_FAILURE() << name_ << " released more often than referenced";
            return 0;
        }
        return --references_;
    }

    ULONG references() const { return references_; }
    const std::string& name() const { return name_; }

protected:
    Script& script_;

private:
    std::string name_;
    // The scenario's own reference. A balanced run ends at 1, not 0; 0 means the code under test
    // gave up a reference it did not own.
    ULONG references_ = 1;
};

class FakeMetaAttribute : public Counted<IvksMetaAttribute> {
public:
    FakeMetaAttribute(Script& script, uint16_t attr, vksAttributeType type)
        : Counted(script, "meta" + std::to_string(attr)), type_(type) {}

    // The out value is written on success only, so a caller that ignores the failure keeps
    // whatever it had there.
    HRESULT GetAttributeType(vksAttributeType* type) override {
        const HRESULT result = script_.step("GetAttributeType");
        if (SUCCEEDED(result)) *type = type_;
        return result;
    }

private:
    vksAttributeType type_;
};

class FakeClass : public Counted<IvksClass> {
public:
    explicit FakeClass(Script& script) : Counted(script, "class") {}

    // Defining an attribute again destroys the earlier meta-attribute, so do it only while nobody
    // holds a pointer to that one.
    void define(uint16_t attr, vksAttributeType type) {
        metaAttributes_[attr] = std::make_unique<FakeMetaAttribute>(script_, attr, type);
    }

    // The script's failure comes first, then the lookup. An undefined attribute still uses up a
    // step, and both failures leave the out pointer unwritten.
    HRESULT GetMetaAttribute(uint16_t attr, IvksMetaAttribute** metaAttribute) override {
        const HRESULT result = script_.step("GetMetaAttribute");
        if (FAILED(result)) return result;
        auto found = metaAttributes_.find(attr);
        if (found == metaAttributes_.end()) return E_INVALIDARG;
        // This reference belongs to the caller, who has to release it; balanced() finds it if that
        // is forgotten.
        found->second->AddRef();
        *metaAttribute = found->second.get();
        return result;
    }

    // True when the class and all its meta-attributes are back at the one reference they were
    // created with.
    bool balanced() const {
        if (references() != 1) return false;
        for (const auto& entry : metaAttributes_) {
            if (entry.second->references() != 1) return false;
        }
        return true;
    }

private:
    std::map<uint16_t, std::unique_ptr<FakeMetaAttribute>> metaAttributes_;
};

class FakeObject : public Counted<IvksObject> {
public:
    FakeObject(Script& script, std::string name, GUID id, FakeClass* objectClass = nullptr)
        : Counted(script, std::move(name)), id_(id), class_(objectClass) {}

    // Values, by attribute identifier.
    std::map<uint16_t, int32_t> i32;
    std::map<uint16_t, uint32_t> u32;
    std::map<uint16_t, double> f64;
    std::map<uint16_t, GUID> guid;
    std::map<uint16_t, std::u16string> string;  // absent: a null string
    // Pointers are borrowed: the objects must outlive this one. An absent entry reads as null with
    // success, unlike the numeric and GUID maps, where it is E_INVALIDARG.
    std::map<uint16_t, FakeObject*> reference;
    std::map<uint16_t, std::vector<int32_t>> i32Array;
    std::map<uint16_t, std::vector<uint32_t>> u32Array;
    std::map<uint16_t, std::vector<double>> f64Array;
    std::map<uint16_t, std::vector<GUID>> guidArray;
    std::map<uint16_t, std::vector<std::u16string>> stringArray;
    std::map<uint16_t, std::vector<FakeObject*>> referenceArray;

    // Misbehaviour of the array getters on the call with a buffer: fill
    // fewer elements than counted, or claim more than the buffer holds.
    ULONG fillFewerBy = 0;
    ULONG claimMoreBy = 0;
    // GetClass succeeds without handing out a class.
    bool nullClass = false;

    // The object's name is part of the entry because a scenario may ask several objects for their
    // identifiers.
    HRESULT GetID(GUID* id) override {
        const HRESULT result = script_.step("GetID(" + name() + ")");
        if (SUCCEEDED(result)) *id = id_;
        return result;
    }
    HRESULT GetClass(IvksClass** objectClass) override {
        const HRESULT result = script_.step("GetClass");
        if (FAILED(result)) return result;
        if (nullClass) {
            *objectClass = nullptr;
            return result;
        }
        // Needs the class given to the constructor; an object built without one must have
        // nullClass set before this is called.
        class_->AddRef();
        *objectClass = class_;
        return result;
    }

    HRESULT SetI32(uint16_t attr, int32_t value) override {
        return set("SetI32", i32, attr, value);
    }
    HRESULT SetU32(uint16_t attr, uint32_t value) override {
        return set("SetU32", u32, attr, value);
    }
    HRESULT SetF64(uint16_t attr, double value) override { return set("SetF64", f64, attr, value); }
    HRESULT SetGuid(uint16_t attr, GUID value) override {
        return set("SetGuid", guid, attr, value);
    }
    HRESULT SetString(uint16_t attr, const WCHAR* value) override {
        const HRESULT result = script_.step("SetString");
        if (FAILED(result)) return result;
        if (value == nullptr) {
            string.erase(attr);
            nullStringSet = true;
        } else {
            string[attr] = value;
        }
        return result;
    }
    bool nullStringSet = false;

    HRESULT GetI32(uint16_t attr, int32_t* value) override {
        return get("GetI32", i32, attr, value);
    }
    HRESULT GetU32(uint16_t attr, uint32_t* value) override {
        return get("GetU32", u32, attr, value);
    }
    HRESULT GetF64(uint16_t attr, double* value) override {
        return get("GetF64", f64, attr, value);
    }
    HRESULT GetGuid(uint16_t attr, GUID* value) override {
        return get("GetGuid", guid, attr, value);
    }
    HRESULT GetString(uint16_t attr, WCHAR** value) override {
        const HRESULT result = script_.step("GetString");
        if (FAILED(result)) return result;
        auto found = string.find(attr);
        if (found == string.end()) {
            *value = nullptr;
            return result;
        }
        *value = copyOf(found->second);
        return *value == nullptr ? E_OUTOFMEMORY : result;
    }
    HRESULT GetReference(uint16_t attr, IvksObject** value) override {
        const HRESULT result = script_.step("GetReference");
        if (FAILED(result)) return result;
        auto found = reference.find(attr);
        *value = found == reference.end() ? nullptr : handOut(found->second);
        return result;
    }

    HRESULT GetI32Array(uint16_t attr, ULONG capacity, int32_t* buffer, ULONG* count) override {
        return getArray("GetI32Array", i32Array, attr, capacity, buffer, count,
                        [](int32_t v) { return v; });
    }
    HRESULT GetU32Array(uint16_t attr, ULONG capacity, uint32_t* buffer, ULONG* count) override {
        return getArray("GetU32Array", u32Array, attr, capacity, buffer, count,
                        [](uint32_t v) { return v; });
    }
    HRESULT GetF64Array(uint16_t attr, ULONG capacity, double* buffer, ULONG* count) override {
        return getArray("GetF64Array", f64Array, attr, capacity, buffer, count,
                        [](double v) { return v; });
    }
    HRESULT GetGuidArray(uint16_t attr, ULONG capacity, GUID* buffer, ULONG* count) override {
        return getArray("GetGuidArray", guidArray, attr, capacity, buffer, count,
                        [](const GUID& v) { return v; });
    }
    HRESULT GetStringArray(uint16_t attr, ULONG capacity, WCHAR** buffer, ULONG* count) override {
        return getArray("GetStringArray", stringArray, attr, capacity, buffer, count,
                        [](const std::u16string& v) { return copyOf(v); });
    }
    HRESULT GetReferenceArray(uint16_t attr, ULONG capacity, IvksObject** buffer,
                              ULONG* count) override {
        return getArray("GetReferenceArray", referenceArray, attr, capacity, buffer, count,
                        [](FakeObject* v) { return handOut(v); });
    }

private:
    // A string of the module heap, which the receiver frees with vksFree.
    static WCHAR* copyOf(const std::u16string& text) {
        // Two bytes per unit plus the terminator: "abc" takes (3 + 1) * 2 = 8 bytes.
        WCHAR* copy = static_cast<WCHAR*>(vksAlloc(static_cast<uint32_t>((text.size() + 1) * 2)));
        if (copy != nullptr) memcpy(copy, text.c_str(), (text.size() + 1) * 2);
        return copy;
    }
    static IvksObject* handOut(FakeObject* object) {
        if (object != nullptr) object->AddRef();
        return object;
    }

    // Stores only after a successful step, so a failed setter leaves the earlier value in place
    // for the test to see.
    template <typename Value>
    HRESULT set(const char* call, std::map<uint16_t, Value>& values, uint16_t attr, Value value) {
        const HRESULT result = script_.step(call);
        if (SUCCEEDED(result)) values[attr] = value;
        return result;
    }

    template <typename Value>
    HRESULT get(const char* call, const std::map<uint16_t, Value>& values, uint16_t attr,
                Value* value) {
        const HRESULT result = script_.step(call);
        if (FAILED(result)) return result;
        auto found = values.find(attr);
        if (found == values.end()) return E_INVALIDARG;
        *value = found->second;
        return result;
    }

    // Serves both calls of the usual pair: capacity 0 asks for the count, a larger one fetches the
    // elements. Each call is a step of its own, so either can be made to fail. The copy function
    // decides ownership: plain values are copied, strings are allocated and references are counted
    // up.
    template <typename Source, typename Element, typename Copy>
    HRESULT getArray(const char* call, const std::map<uint16_t, std::vector<Source>>& arrays,
                     uint16_t attr, ULONG capacity, Element* buffer, ULONG* count, Copy copy) {
        const HRESULT result = script_.step(call);
        if (FAILED(result)) return result;
        auto found = arrays.find(attr);
        if (found == arrays.end()) return E_INVALIDARG;
        const std::vector<Source>& elements = found->second;
        const ULONG size = static_cast<ULONG>(elements.size());
        // Returns before the misbehaviour settings are applied, so the count asked for beforehand
        // is the true one.
        if (capacity == 0) {
            *count = size;
            return result;
        }
        ULONG filled = capacity < size ? capacity : size;
        // Three elements, room for three and fillFewerBy 1 fill two; with claimMoreBy 2 the
        // reported count is then four. The comparison avoids an unsigned wrap when fillFewerBy
        // exceeds what would be filled. Slots past the filled ones stay as the caller left them.
        filled = filled > fillFewerBy ? filled - fillFewerBy : 0;
        for (ULONG i = 0; i < filled; ++i) buffer[i] = copy(elements[i]);
        // Compiled for strings only, since the other element types cannot be handed to vksFree as
        // heap blocks.
        if constexpr (std::is_same<Element, WCHAR*>::value) {
            // A copy the heap could not hold: nothing is handed over.
            for (ULONG i = 0; i < filled; ++i) {
                if (buffer[i] != nullptr) continue;
                for (ULONG j = 0; j < filled; ++j) vksFree(buffer[j]);
                return E_OUTOFMEMORY;
            }
        }
        *count = filled + claimMoreBy;
        return result;
    }

    GUID id_;
    // Borrowed like the references; this object neither counts nor deletes it, so it must live at
    // least as long.
    FakeClass* class_;
};

}  // namespace vks_test

#endif  // VKS_TESTS_API_FAKE_STORE_H
