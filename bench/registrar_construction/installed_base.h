// Generated installed bases: a host directory that stands for the board's
// disk, with product registration files in its system directory, made once
// per shape and size and removed when the program ends.
//
// Every product brings pairs of components of one shape: a data dictionary
// (identifier, file name, schema version, prefix) and an object expert with
// a component file of its own and a "BINDING_CLASSES" value of two classes
// out of a pool of 64.
#ifndef VKS_BENCH_REGISTRAR_CONSTRUCTION_INSTALLED_BASE_H
#define VKS_BENCH_REGISTRAR_CONSTRUCTION_INSTALLED_BASE_H

#include <string>

namespace construction_bench {

// The system directory, as the module names it under every root.
constexpr char k_SystemDirectory[] = "/c/zq-rt/system";

class InstalledBase {
public:
    // products files of one pair each.
    static const InstalledBase& ofProducts(int products);
    // One product file of components components (half of them pairs'
    // dictionaries, half their experts).
    static const InstalledBase& ofOneProduct(int components);

    ~InstalledBase();
    InstalledBase(const InstalledBase&) = delete;
    InstalledBase& operator=(const InstalledBase&) = delete;

    // The host directory that stands for "/", for ZQRT_ROOT.
    const std::string& hostRoot() const { return m_hostRoot; }
    // The host path of the registration file.
    std::string registrationFile() const;
    // The components the product files bring.
    int components() const { return m_components; }
    // Makes this base the stand-in's root.
    void use() const;

private:
    InstalledBase(int products, int pairsPerProduct);

    std::string m_hostRoot;
    int m_components;
};

}  // namespace construction_bench

#endif  // VKS_BENCH_REGISTRAR_CONSTRUCTION_INSTALLED_BASE_H
