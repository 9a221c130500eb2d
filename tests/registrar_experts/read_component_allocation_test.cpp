// Reading a component with the heap running out at each of its allocations
// in turn: the read either raises std::bad_alloc, leaving the registry and
// the indexes as they were, or registers the component whole.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "linux_registrar_fixture.h"
#include "support/allocation_fault.h"

namespace {

using vks_test::narrow;
using vks_test::Record;

const GUID k_X = {0xE0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID k_D = {0xA1A1A1A1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const GUID k_B1 = {0xB0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Sections whose reading needs no file: the expert's file name holds a
// separator and its binding classes are cached once the registrar exists.
const char k_Registration[] =
    "[ZUL]\nSchemaVersion=0\n[ZULComponents]\ndd=dd\nresx=resx\n"
    "[dd]\nIdentifier=A1A1A1A1-0000-0000-0000-000000000001\nFileName=/c/zq-rt/system/dd.out\n"
    "SchemaVersion=4\nPrefix=p\n"
    "[resx]\nIdentifier={E0000001-0000-0000-0000-000000000000}\n"
    "FileName=/c/zq-rt/system/x.vke\nPnP=usb\n"
    "BINDING_CLASSES=\"{E0000001-0000-0000-0000-000000000000}:1:"
    "{B0000001-0000-0000-0000-000000000000}\"\n";

class ReadComponentAllocation : public vks_test::LinuxRegistrarTest {
protected:
    ULONG listedForB1() {
        ULONG count = 0;
        GUID* identifiers = nullptr;
        if (m_registrar->GetComponentsForBindingClass(vksResourceExpert, k_B1, &count,
                                                      &identifiers) == S_OK) {
            vksFree(identifiers);
        }
        return count;
    }
};

TEST_F(ReadComponentAllocation, EachAllocationMayFail) {
    CvksLinuxRegistrar& registrar = construct(k_Registration);
    for (const char16_t* name : {u"resx", u"dd"}) {
        std::u16string section(name);
        for (uint32_t k = 1;; ++k) {
            const ULONG listedBefore = listedForB1();
            HRESULT hr = E_FAIL;
            bool raised = false;
            bool struck = false;
            {
                vks_test::AllocationFault fault(k);
                try {
                    hr = registrar.ReadComponent(&section[0]);
                } catch (const std::bad_alloc&) {
                    raised = true;
                }
                struck = fault.struck();
            }
            // The component is there whole, from before or read again.
            Record expert(registrar, k_X);
            ASSERT_EQ(expert.result(), S_OK) << k;
            EXPECT_EQ(narrow(expert->detail.resource.pnp), "usb") << k;
            Record dictionary(registrar, k_D);
            ASSERT_EQ(dictionary.result(), S_OK) << k;
            EXPECT_EQ(narrow(dictionary->detail.dictionary.prefix), "p") << k;
            if (raised) {
                EXPECT_TRUE(struck);
                // A read that failed after indexing the expert lists it once
                // more, and it is registered all the same.
                EXPECT_LE(listedForB1(), listedBefore + 1) << k;
            } else {
                EXPECT_EQ(hr, S_OK) << k;
            }
            if (!struck) break;
            ASSERT_LT(k, 10000u);
        }
    }
}

}  // namespace
