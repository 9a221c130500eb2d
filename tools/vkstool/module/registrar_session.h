// The shared registrar, as the tool gets it: through vksGetRegistrar, which
// on its first call in a process builds the registrar and so merges the
// product registration files into "vks.vkr".  Every command of the
// registrar therefore merges first, as the store does when it starts.
#ifndef VKSTOOL_REGISTRAR_SESSION_H
#define VKSTOOL_REGISTRAR_SESSION_H

#include <string>
#include <vector>

#include "vkstool/output/output.h"
#include "vksutils/vksregistrar.h"
#include "vksutils/vksregistrarex.h"

namespace vkstool {

// A component as the tool shows it, copied out of a record the module
// filled (whose strings are then released).
struct Component {
    _vksComponentType type = static_cast<_vksComponentType>(0);
    std::string kind;
    std::string name;
    GUID identifier{};
    std::string identifierText;
    std::string file;
    uint32_t size = 0;
    uint32_t revision = 0;
    // Data dictionaries.
    uint32_t schemaVersion = 0;
    std::string prefix;
    uint32_t fragmentRegistered = 0;
    uint32_t lastInstalledSchemaVersion = 0;
    // Resource experts.
    std::string pnp;
    // Object experts.
    uint32_t value1 = 0;
    uint32_t value2 = 0;

    bool awaitsAcknowledgement() const {
        return type == vksDataDictionary && fragmentRegistered != 0;
    }
};

// The kinds a user names: dictionary, object-expert, resource-expert.
_vksComponentType kindFromName(const std::string& name);
std::string kindName(_vksComponentType type);
// The names accepted by --type and by binding.
extern const std::vector<std::string> k_KindNames;

// A reference to the shared registrar, released when it goes away.
class Registrar {
public:
    Registrar();
    ~Registrar();
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;

    IvksRegistrar* get() const { return m_registrar; }

    // The registered components of one kind, in the enumerator's order.
    std::vector<Component> components(_vksComponentType type) const;
    // Dictionaries, object experts and resource experts, in that order.
    std::vector<Component> allComponents() const;
    // The registered component, or raises ModuleFailure with GetComponent's answer.
    Component component(const GUID& identifier) const;

    // Another interface of the registrar; raises ModuleFailure when it has
    // none.  The caller releases it.
    template <typename Interface>
    Interface* query(const IID& iid, const char* name) const {
        void* object = nullptr;
        queryInterface(iid, name, &object);
        return static_cast<Interface*>(object);
    }

private:
    void queryInterface(const IID& iid, const char* name, void** object) const;
    IvksRegistrar* m_registrar = nullptr;
};

// Releases an interface at the end of a scope.
template <typename Interface>
class Held {
public:
    explicit Held(Interface* object) : m_object(object) {}
    ~Held() {
        if (m_object != nullptr) m_object->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface* operator->() const { return m_object; }
    Interface* get() const { return m_object; }

private:
    Interface* m_object;
};

Json componentJson(const Component& component);

}  // namespace vkstool

#endif  // VKSTOOL_REGISTRAR_SESSION_H
