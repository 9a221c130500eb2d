// The registrar's construction with the heap running out at each of its
// allocations in turn: it either raises std::bad_alloc, leaving nothing
// behind, or completes with what it could read; it never crashes.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "linux_registrar_fixture.h"
#include "support/allocation_fault.h"

namespace {

const char k_Product[] =
    "[ZULComponents]\n"
    "dd=dd\n"
    "objx=objx\n"
    "resy=resy\n"
    "[dd]\n"
    "Identifier={A1A1A1A1-0000-0000-0000-000000000001}\n"
    "FileName=dd\n"
    "SchemaVersion=4\n"
    "Prefix=p\n"
    "[objx]\n"
    "Identifier={E0000001-0000-0000-0000-000000000000}\n"
    "FileName=experts.vke\n"
    "BINDING_CLASSES={E0000001-0000-0000-0000-000000000000}:1:"
    "{B0000001-0000-0000-0000-000000000000}\n"
    "[resy]\n"
    "Identifier={E0000002-0000-0000-0000-000000000000}\n"
    "FileName=experts.vke\n"
    "PnP=p\n"
    "BINDING_CLASSES={E0000002-0000-0000-0000-000000000000}:1:"
    "{B0000001-0000-0000-0000-000000000000}\n";

class ConstructionAllocation : public vks_test::LinuxRegistrarTest {};

TEST_F(ConstructionAllocation, EachAllocationMayFail) {
    vksGetTraceFlags();
    uint32_t refused = 0;
    for (uint32_t k = 1;; ++k) {
        // Every round starts from the same directory: no registration file
        // yet, one product.
        m_root.writeFile("/c/zq-rt/system/a.vkr", k_Product);
        std::remove(m_root.hostPath(vks_test::k_Registration).c_str());

        CvksLinuxRegistrar* registrar = nullptr;
        bool struck = false;
        {
            vks_test::AllocationFault fault(k);
            try {
                registrar = new CvksLinuxRegistrar(vks_test::k_RegistrationWide);
            } catch (const std::bad_alloc&) {
            }
            struck = fault.struck();
        }
        if (registrar != nullptr) {
            registrar->AddRef();
            // Whatever it holds can be enumerated and let go.
            IvksEnumComponent* enumerator = nullptr;
            if (registrar->EnumComponents(vksDataDictionary, &enumerator) == S_OK) {
                _vksComponent2 record = {};
                ULONG fetched = 0;
                while (enumerator->Next(1, &record, &fetched) == S_OK) {
                    vksutilsFreeComponent2(&record);
                }
                enumerator->Release();
            }
            registrar->Release();
        } else {
            ++refused;
        }
        if (!struck) {
            EXPECT_NE(registrar, nullptr);
            break;
        }
        ASSERT_LT(k, 100000u);
    }
    EXPECT_GT(refused, 0u);
    RecordProperty("refused", static_cast<int>(refused));
}

}  // namespace
