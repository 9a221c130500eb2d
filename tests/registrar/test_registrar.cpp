/*
 * Allocates without throwing, then takes the one reference that the caller must release.
 */
#include "registrar/test_registrar.h"

#include <new>

extern "C" IvksRegistrar2* vksTestNewRegistrar(void) {
    vks_test::TestRegistrar* registrar = new (std::nothrow) vks_test::TestRegistrar();
    if (registrar == nullptr) return nullptr;
    registrar->AddRef();
    return registrar;
}
