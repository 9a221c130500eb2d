/*
 * Turns the registrar's answers into plain Component values that the tool can keep and print. A
 * Registrar holds one reference for its whole life. Its queries let the module fill a
 * _vksComponent2, which takeRecord copies and then frees, so a Component owns all its text.
 * Failing codes go through check and become exceptions, and componentJson shapes the copied values
 * for output.
 */
#include "registrar_session.h"

#include "guid_text.h"
#include "vkstool/failure.h"
#include "vksutils/vksutils.h"
#include "wide_text.h"

namespace vkstool {

namespace {

// The order here is the order of allComponents. vksUIProvider is not among them, so components of
// that type do not appear in that list.
const _vksComponentType k_ListedKinds[] = {vksDataDictionary, vksObjectExpert, vksResourceExpert};

// Copies a record the module filled and releases its strings.
Component takeRecord(_vksComponent2& record) {
    Component component;
    component.type = record.type;
    component.kind = kindName(record.type);
    component.name = narrow(record.name);
    component.identifier = record.identifier;
    component.identifierText = guidText(record.identifier);
    component.file = narrow(record.fileName);
    component.size = record.size;
    component.revision = record.revision;
    // Fields that belong to another kind keep the defaults of Component: a dictionary has an empty
    // pnp and a value1 of 0.
    if (record.type == vksDataDictionary) {
        component.schemaVersion = record.detail.dictionary.schemaVersion;
        component.prefix = narrow(record.detail.dictionary.prefix);
        component.fragmentRegistered = record.detail.dictionary.fragmentRegistered;
        component.lastInstalledSchemaVersion = record.detail.dictionary.lastInstalledSchemaVersion;
    } else if (record.type == vksResourceExpert) {
        component.pnp = narrow(record.detail.resource.pnp);
    } else if (record.type == vksObjectExpert || record.type == vksUIProvider) {
        component.value1 = record.detail.expert.value1;
        component.value2 = record.detail.expert.value2;
    }
    // This has to come after the last narrow() call, since it releases the strings the record
    // points at.
    vksutilsFreeComponent2(&record);
    return component;
}

}  // namespace

const std::vector<std::string> k_KindNames = {"dictionary", "object-expert", "resource-expert"};

// The match is exact, so "Dictionary" raises UsageError, and so does "ui-provider", although
// kindName can answer it. A kind added here belongs in k_KindNames too, which lists the accepted
// names.
_vksComponentType kindFromName(const std::string& name) {
    if (name == "dictionary") return vksDataDictionary;
    if (name == "object-expert") return vksObjectExpert;
    if (name == "resource-expert") return vksResourceExpert;
    throw UsageError("not a kind of component: \"" + name + "\"");
}

std::string kindName(_vksComponentType type) {
    switch (type) {
        case vksDataDictionary:
            return "dictionary";
        case vksObjectExpert:
            return "object-expert";
        case vksResourceExpert:
            return "resource-expert";
        case vksUIProvider:
            return "ui-provider";
    }
    // A value that no case handles is written with its number, so a component of an unexpected
    // type still gets a kind to show.
    return "type " + std::to_string(static_cast<int32_t>(type));
}

Registrar::Registrar() { check(vksGetRegistrar(&m_registrar), "vksGetRegistrar"); }

Registrar::~Registrar() {
    if (m_registrar != nullptr) m_registrar->Release();
}

void Registrar::queryInterface(const IID& iid, const char* name, void** object) const {
    check(m_registrar->QueryInterface(iid, object), name);
}

std::vector<Component> Registrar::components(_vksComponentType type) const {
    IvksEnumComponent* enumerator = nullptr;
    check(m_registrar->EnumComponents(type, &enumerator), "EnumComponents");
    // Held before the loop starts, so the enumerator is released even when check throws from a
    // failing Next.
    Held<IvksEnumComponent> held(enumerator);
    std::vector<Component> found;
    // Fetches one record per round. With two components, two rounds fetch 1 each and a round that
    // fetches 0 ends the loop. The record is taken before the end is tested, so one that arrives
    // together with S_FALSE is not lost, and a success that fetches nothing cannot loop forever.
    for (;;) {
        _vksComponent2 record{};
        ULONG fetched = 0;
        const HRESULT result =
            check(enumerator->Next(1, &record, &fetched), "IvksEnumComponent::Next");
        if (fetched == 1) found.push_back(takeRecord(record));
        if (result == S_FALSE || fetched == 0) break;
    }
    return found;
}

std::vector<Component> Registrar::allComponents() const {
    std::vector<Component> all;
    for (_vksComponentType type : k_ListedKinds) {
        std::vector<Component> some = components(type);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

Component Registrar::component(const GUID& identifier) const {
    _vksComponent2 record{};
    const HRESULT result = m_registrar->GetComponent(identifier, &record);
    // E_INVALIDARG is read as an unknown identifier. It has to be tested before check, which would
    // raise a ModuleFailure for it instead of this clearer message.
    if (result == E_INVALIDARG) {
        throw ToolFailure("no component is registered under the identifier " +
                          guidText(identifier));
    }
    check(result, "GetComponent");
    return takeRecord(record);
}

Json componentJson(const Component& component) {
    Json json{{"name", component.name},
              {"kind", component.kind},
              {"identifier", component.identifierText},
              {"file", component.file},
              {"size", component.size},
              {"revision", component.revision}};
    if (component.type == vksDataDictionary) {
        json["schema_version"] = component.schemaVersion;
        json["prefix"] = component.prefix;
        json["fragment_registered"] = component.fragmentRegistered;
        json["last_installed_schema_version"] = component.lastInstalledSchemaVersion;
        json["awaits_acknowledgement"] = component.awaitsAcknowledgement();
    } else if (component.type == vksResourceExpert) {
        json["pnp"] = component.pnp;
    }
    // An expert's record also holds two plain numbers that no key of the
    // registration file sets and the registrar leaves 0: they tell nothing
    // and are not shown.
    return json;
}

}  // namespace vkstool
