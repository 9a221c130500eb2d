// Binding classes as the registrar reads them at construction: one read per
// component file, experts indexed by type, and the answers of
// GetComponentsForBindingClass.

#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux_registrar_fixture.h"
#include "support/allocation_fault.h"
#include "support/file_call_faults.h"

namespace {

using vks_test::sameGuid;

// Each test writes a registration text, constructs the registrar over it and asks which experts
// serve a binding class. components() and expert() put the text together, and forClass() makes the
// query and checks the outputs of both outcomes. readsDuring() constructs with a counting open in
// place, for the tests that limit the reads. The queries go to the registrar the fixture holds, so
// a test has to construct it first.
const GUID k_A = {0xA0000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
// Differs from k_A in the last byte only, so a comparison that stopped short of the whole GUID
// would take the two experts for one.
const GUID k_A2 = {0xA0000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
const GUID k_B = {0xB0000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const GUID k_C = {0xC0000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
// The texts go into the registration file and the GUIDs above into the comparisons, so each pair
// has to be changed together.
const char k_AText[] = "{A0000000-0000-0000-0000-000000000001}";
const char k_A2Text[] = "{A0000000-0000-0000-0000-000000000002}";
const char k_BText[] = "{B0000000-0000-0000-0000-000000000001}";
const char k_CText[] = "{C0000000-0000-0000-0000-000000000001}";

// One expert section: its name, identifier, file, whether it is a resource
// expert, and its "BINDING_CLASSES" value (none when empty).
std::string expert(const std::string& name, const char* identifier, const std::string& file,
                   bool resource, const std::string& classes) {
    // expert("obja", k_AText, "/x/a.vke", false, "") gives the section header, the Identifier line
    // and the FileName line, and nothing more.
    std::string text = "[" + name + "]\nIdentifier=" + identifier + "\nFileName=" + file + "\n";
    // The PnP line is what makes the section a resource expert; without it the same section is
    // answered as an object expert.
    if (resource) text += "PnP=p\n";
    // With no classes the key is left out altogether, which is not the same as a key with an empty
    // value.
    if (!classes.empty()) text += "BINDING_CLASSES=\"" + classes + "\"\n";
    return text;
}

// The text ends inside [ZULComponents], so expert sections have to be appended after it. Each name
// is both the key and the value, as in "resa=resa", and has to match the name given to expert().
// The order of the names is the order in which the tests expect the experts back.
std::string components(const std::vector<std::string>& names) {
    std::string text = "[ZUL]\nSchemaVersion=0\n[ZULComponents]\n";
    for (const std::string& name : names) text += name + "=" + name + "\n";
    return text;
}

class BindingClasses : public vks_test::LinuxRegistrarTest {
protected:
    // The identifiers the registrar answers for the class, or the failure.
    std::vector<GUID> forClass(_vksComponentType type, const GUID& cls, HRESULT expected = S_OK) {
        // Both outputs start with values no answer would leave: 77, and a pointer that is not
        // null. The checks on the failure path can then tell that the call itself cleared them.
        ULONG count = 77;
        GUID* identifiers = reinterpret_cast<GUID*>(&count);
        EXPECT_EQ(m_registrar->GetComponentsForBindingClass(type, cls, &count, &identifiers),
                  expected);
        std::vector<GUID> found;
        if (expected == S_OK) {
            // The array belongs to the caller, so it is copied and then released with vksFree.
            // After an expected failure the returned vector is empty.
            found.assign(identifiers, identifiers + count);
            vksFree(identifiers);
        } else {
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(identifiers, nullptr);
        }
        return found;
    }

    // Constructs the registrar, counting the reads of the registration file
    // that the construction makes.
    int readsDuring(const std::string& registration) {
        m_root.writeFile(vks_test::k_Registration, registration);
        // The counter outlives a single call, so it is zeroed here; a test that calls this twice
        // gets a separate count for each construction.
        vks_test::registrationReads() = 0;
        // The counting open is in place only around construct() and is taken out before the count
        // is returned, so later file calls in the test do not go through it.
        zqrtSetSyscall("open", reinterpret_cast<zqrtSyscallPtr>(&vks_test::countingOpen));
        construct();
        zqrtResetSyscalls();
        return vks_test::registrationReads();
    }
};

// The text reads A:2:B:C, a group of identifier A with a count of two and the classes B and C.
// Asking for either class has to give A, once.
TEST_F(BindingClasses, AResourceExpertIsFoundByEachOfItsClasses) {
    construct(components({"resa"}) +
              expert("resa", k_AText, "/x/a.vke", true,
                     std::string(k_AText) + ":2:" + k_BText + ":" + k_CText));
    for (const GUID& cls : {k_B, k_C}) {
        const std::vector<GUID> found = forClass(vksResourceExpert, cls);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(sameGuid(found[0], k_A));
    }
    // Class B has an expert, but a resource expert; the object experts are indexed apart from it.
    forClass(vksObjectExpert, k_B, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
    // A stands in the text as the identifier of the group, which does not make it a class.
    forClass(vksResourceExpert, k_A, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
}

TEST_F(BindingClasses, OnlyExpertTypesAreAnswered) {
    construct(components({"resa"}) +
              expert("resa", k_AText, "/x/a.vke", true, std::string(k_AText) + ":1:" + k_BText));
    // Class B does have an expert here, so it is the type alone that gets the call refused,
    // including values that are no component type at all.
    for (_vksComponentType type :
         {vksDataDictionary, vksUIProvider, static_cast<_vksComponentType>(0),
          static_cast<_vksComponentType>(-1)}) {
        forClass(type, k_B, VKS_E_UNSUPPORTED_COMPONENT_TYPE);
    }
    // Type and class are ones that would be answered, so E_POINTER can only come from the missing
    // output, whichever of the two it is.
    ULONG count = 0;
    GUID* identifiers = nullptr;
    EXPECT_EQ(
        m_registrar->GetComponentsForBindingClass(vksResourceExpert, k_B, nullptr, &identifiers),
        E_POINTER);
    EXPECT_EQ(m_registrar->GetComponentsForBindingClass(vksResourceExpert, k_B, &count, nullptr),
              E_POINTER);
}

TEST_F(BindingClasses, ExpertsOfOneFileShareOneTextAndTheFileIsReadOnce) {
    // The text holds a group for each of the two experts, A:1:B:A2:1:B, but only the section of
    // objb carries it. That obja is found as well shows that the text counts for the whole file
    // /x/one.vke and not just for the section it stands in.
    const std::string shared = std::string(k_AText) + ":1:" + k_BText + ":" + k_A2Text +
                               ":1:" + k_BText;
    // The construction reads the registration file once; binding classes
    // come from the document it holds.
    EXPECT_EQ(readsDuring(components({"obja", "objb"}) +
                          expert("obja", k_AText, "/x/one.vke", false, "") +
                          expert("objb", k_A2Text, "/x/one.vke", false, shared)),
              1);
    const std::vector<GUID> found = forClass(vksObjectExpert, k_B);
    // The experts come back in the order in which the component list names them, A before A2.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(sameGuid(found[0], k_A));
    EXPECT_TRUE(sameGuid(found[1], k_A2));

    // Experts of two files: still one read.
    EXPECT_EQ(
        readsDuring(
            components({"obja", "objb"}) +
            expert("obja", k_AText, "/x/one.vke", false, std::string(k_AText) + ":1:" + k_BText) +
            expert("objb", k_A2Text, "/x/two.vke", false, std::string(k_A2Text) + ":1:" + k_BText)),
        1);
}

TEST_F(BindingClasses, AFileWithoutClassesIndexesNothingAndRegistersItsExperts) {
    EXPECT_EQ(readsDuring(components({"obja", "objb"}) +
                          expert("obja", k_AText, "/x/one.vke", false, "") +
                          expert("objb", k_A2Text, "/x/one.vke", false, "")),
              1);
    forClass(vksObjectExpert, k_B, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
    // Both experts are registered all the same.
    EXPECT_EQ(vks_test::Record(*m_registrar, k_A).result(), S_OK);
    EXPECT_EQ(vks_test::Record(*m_registrar, k_A2).result(), S_OK);
}

TEST_F(BindingClasses, AGroupOfNoClassesIndexesNothing) {
    // The text is A:0:B: with a count of zero, so the B that follows is not a class of A. It
    // starts a further group, which ends before its count.
    construct(components({"obja"}) + expert("obja", k_AText, "/x/a.vke", false,
                                            std::string(k_AText) + ":0:" + k_BText + ":"));
    forClass(vksObjectExpert, k_B, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
}

TEST_F(BindingClasses, AnExpertReadTwiceUnderOneIdentifierIsListedTwice) {
    // Both sections give identifier A, the same file and the same group. The index does not drop
    // duplicates, so a caller has to expect an identifier more than once.
    const std::string group = std::string(k_AText) + ":1:" + k_BText;
    construct(components({"obja", "objb"}) + expert("obja", k_AText, "/x/a.vke", false, group) +
              expert("objb", k_AText, "/x/a.vke", false, group));
    const std::vector<GUID> found = forClass(vksObjectExpert, k_B);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(sameGuid(found[0], k_A));
    EXPECT_TRUE(sameGuid(found[1], k_A));
}

TEST_F(BindingClasses, GroupsOfOtherComponentsInTheTextIndexNothingForThisOne) {
    // The text names a group of C, which is no component of this file.
    construct(components({"obja"}) +
              expert("obja", k_AText, "/x/a.vke", false, std::string(k_CText) + ":1:" + k_BText));
    forClass(vksObjectExpert, k_B, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS);
}

// The file on disk lags the document whenever a write fails (a read-only
// system directory, a full disk); the classes come from the document all
// the same.
TEST_F(BindingClasses, ADirectoryThatCannotBeWrittenStillIndexesItsExperts) {
    // The expert comes from a product file this time, so it gets into the document by being merged
    // and not from a registration file.
    m_root.writeFile(
        "/c/zq-rt/system/product.vkr",
        "[ZULComponents]\nobja=obja\n" +
            expert("obja", k_AText, "a", false, std::string(k_AText) + ":1:" + k_BText));
    // Every rename fails as on a read-only file system, so the new registration file never gets
    // its name. The check that it does not exist proves that the answer below cannot have come
    // from it.
    zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(&vks_test::refusedRename<EROFS>));
    construct();
    zqrtResetSyscalls();
    EXPECT_FALSE(m_root.exists(vks_test::k_Registration));
    const std::vector<GUID> found = forClass(vksObjectExpert, k_B);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(sameGuid(found[0], k_A));
}

TEST_F(BindingClasses, AnArrayThatCannotBeMadeAnswersEOutOfMemory) {
    construct(components({"obja"}) +
              expert("obja", k_AText, "/x/a.vke", false, std::string(k_AText) + ":1:" + k_BText));
    ULONG count = 5;
    GUID* identifiers = reinterpret_cast<GUID*>(&count);
    {
        // The block confines the fault to this one call, whose first allocation fails. struck()
        // confirms that an allocation was really refused, so the result is not due to something
        // else.
        vks_test::AllocationFault fault(1);
        EXPECT_EQ(
            m_registrar->GetComponentsForBindingClass(vksObjectExpert, k_B, &count, &identifiers),
            E_OUTOFMEMORY);
        EXPECT_TRUE(fault.struck());
    }
    // The outputs held 5 and a pointer that was not null; a failure for want of memory clears them
    // as the other failures do.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(identifiers, nullptr);
}

}  // namespace
