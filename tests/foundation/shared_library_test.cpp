// SharedLibrary: path completion, loading a module through the platform's
// loader found by name, global lookups, unloading, copies that load again,
// and the errors raised when the loader or unloader is missing.

#include "foundation/osdep/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/osdep/os_exception.h"
#include "path_test_support.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_sym.h"

namespace {

using vks_test::units;
using zq::vyn::WideString;
using zq::vyn::osdep::PosixError;
using zq::vyn::osdep::SharedLibrary;

// The tests run SharedLibrary against a real module copied into a temporary root, and judge each
// load and unload by whether the module's function can still be found in the system symbol table.
// The fixture saves the platform's loader and unloader before a test body starts. Scoped objects
// then shadow or remove those table entries, so that a test can count calls or provoke failures,
// and put the table back on destruction. A test that leaves a load alive releases it through the
// saved unloader, because the module's symbol is visible to the whole process.
const char k_Loader[] = "VxLoadLibraryFromPath";
const char k_Unloader[] = "VxFreeLibrary";
const char k_Answer[] = "vksSharedLibraryModuleAnswer";
const char16_t k_Module[] = u"/c/zq-rt/system/sample.out";
constexpr SYM_TYPE k_Function = SYM_GLOBAL | SYM_TEXT;

// A name that is absent and a name whose value is null both come back as null. SharedLibrary
// reports those two cases with different messages, so the tests that tell them apart do not go
// through this helper.
char* lookUp(const char* name) {
    char* value = nullptr;
    return symFindByName(sysSymTbl, name, &value, nullptr) == OK ? value : nullptr;
}

// Hides the table's entry of a name behind another value for the life of
// the object.
class SymbolOverride {
public:
    // The existing entry stays in the table and a second one of the same name is added, so nothing
    // has to be saved for the destructor. A null value is allowed and is how a present but empty
    // symbol is set up. Only the pointer to the name is kept, so the name must outlive the object.
    SymbolOverride(const char* name, void* value) : m_name(name) {
        EXPECT_EQ(symAdd(sysSymTbl, name, static_cast<char*>(value), k_Function, 0), OK);
    }
    ~SymbolOverride() { EXPECT_EQ(symRemove(sysSymTbl, m_name, k_Function), OK); }

private:
    const char* m_name;
};

// Takes a name out of the table for the life of the object.
class SymbolRemoval {
public:
    // The value is looked up before the entry is removed, since the destructor needs it to add the
    // entry again.
    explicit SymbolRemoval(const char* name) : m_name(name), m_value(lookUp(name)) {
        EXPECT_NE(m_value, nullptr);
        EXPECT_EQ(symRemove(sysSymTbl, name, k_Function), OK);
    }
    ~SymbolRemoval() { EXPECT_EQ(symAdd(sysSymTbl, m_name, m_value, k_Function, 0), OK); }

private:
    const char* m_name;
    char* m_value;
};

// The platform's loader and unloader, counted.
zqrtLoadLibraryFunc s_realLoad = nullptr;
// Called directly as well as through countedFree: tests use it to release a load that no
// SharedLibrary will release, and such calls do not change s_frees.
zqrtFreeLibraryFunc s_realFree = nullptr;
int s_loads = 0;
int s_frees = 0;

// Calls the saved pointer instead of looking the loader up by name, since the name leads back to
// this function while the override is in place. The signature must match zqrtLoadLibraryFunc,
// because the address travels through a void pointer and no compiler check is left.
intptr_t countedLoad(const char* path, int flags) {
    ++s_loads;
    return s_realLoad(path, flags);
}

STATUS countedFree(intptr_t handle, int flags) {
    ++s_frees;
    return s_realFree(handle, flags);
}

class SharedLibraryTest : public ::testing::Test {
protected:
    // Runs before any override exists, so the saved pointers are the platform's own. The counters
    // are static and outlive a fixture, hence the reset. copy_file without options fails if the
    // target exists, so the root must not hold the module yet.
    void SetUp() override {
        std::filesystem::copy_file(VKS_SHARED_LIBRARY_MODULE,
                                   m_root.hostPath("/c/zq-rt/system/sample.out"));
        s_realLoad = reinterpret_cast<zqrtLoadLibraryFunc>(lookUp(k_Loader));
        s_realFree = reinterpret_cast<zqrtFreeLibraryFunc>(lookUp(k_Unloader));
        s_loads = s_frees = 0;
    }

    // The module's function, while some load of the module is alive.
    static bool answerIsFound() {
        // An object without path or handle can only find the function through the global table, so
        // this answers for loads held by any object. Passing true makes a missing name return null
        // instead of raising.
        SharedLibrary none;
        void* f = none.getFunctionPointer(k_Answer, true);
        if (f == nullptr) return false;
        EXPECT_EQ(reinterpret_cast<int (*)(void)>(f)(), 1904);
        return true;
    }

    // The message and code of the PosixError that body raises.
    template <typename Body>
    static std::string failureOf(Body body) {
        // Only PosixError is turned into text; another exception type leaves the helper and fails
        // the test. The code is expected to be 0 for each error caught here.
        try {
            body();
        } catch (const PosixError& e) {
            EXPECT_EQ(e.whatcode(), 0);
            return e.what();
        }
        return "(nothing raised)";
    }

    vks_test::TempRoot m_root;
};

TEST_F(SharedLibraryTest, CompletesABareModuleNameWithOut) {
    struct Case {
        const char16_t* given;
        const char16_t* kept;
    } cases[] = {
        {u"x", u"x.out"},
        {u"x.dat", u"x.dat"},
        {u"/c/zq-rt/system/vksdd", u"/c/zq-rt/system/vksdd.out"},
        {u"/c/zq-rt/system/vksdd.out", u"/c/zq-rt/system/vksdd.out"},
        {u"/c/x/", u"/c/x/"},
        {u"/c/a.b/x", u"/c/a.b/x.out"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        // The extension is added only if the last path component is not empty and has no dot of
        // its own: the dot in /c/a.b/x belongs to a directory, so the result is /c/a.b/x.out,
        // while /c/x/ stays as it is.
        const SharedLibrary lib(c.given, false, true);
        EXPECT_EQ(units(lib.path()), c.kept);
        EXPECT_FALSE(lib.isLoaded());  // there is no such module
        EXPECT_FALSE(lib.unloadOnDestroy());
        EXPECT_TRUE(lib.secondFlag());
    }
    const SharedLibrary plain;
    EXPECT_EQ(units(plain.path()), u"");
    EXPECT_EQ(plain.handle(), 0);
    EXPECT_TRUE(plain.unloadOnDestroy());
    EXPECT_FALSE(plain.secondFlag());
}

TEST_F(SharedLibraryTest, LoadsFindsGloballyAndUnloads) {
    // If a load were left over from an earlier test, the later lookups would succeed without this
    // object, so the test stops here.
    ASSERT_FALSE(answerIsFound());
    SharedLibrary lib(u"/c/zq-rt/system/sample");
    ASSERT_TRUE(lib.isLoaded()) << zqrtLoaderError();
    EXPECT_NE(lib.handle(), 0);
    EXPECT_TRUE(answerIsFound());

    void* f = lib.getFunctionPointer(WideString(u"vksSharedLibraryModuleAnswer"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)(void)>(f)(), 1904);
    // Global: the lookup finds the platform's own symbols too.
    EXPECT_EQ(lib.getFunctionPointer(k_Loader), reinterpret_cast<void*>(s_realLoad));

    // The handle goes back to 0, which is what lets the second unload() below return without
    // calling the unloader on a stale handle.
    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(lib.handle(), 0);
    EXPECT_FALSE(answerIsFound());
    lib.unload();  // nothing loaded: nothing to do

    EXPECT_EQ(lib.getFunctionPointer(k_Answer, true), nullptr);
    EXPECT_EQ(failureOf([&] { lib.getFunctionPointer(k_Answer); }),
              "SharedLibrary::getFunctionPointer failed");
    // Count 7 keeps the zero unit inside the name: two units, the zero, then four more. Without
    // the count the name would end after the first two.
    EXPECT_EQ(failureOf([&] { lib.getFunctionPointer(WideString(u"no\0such", 7)); }),
              "SharedLibrary::getFunctionPointer failed");
}

TEST_F(SharedLibraryTest, ModulesThatDoNotLoadAreNoError) {
    // One path names no file and the other a file with the wrong content; both leave the object
    // unloaded without an exception.
    m_root.writeFile("/c/zq-rt/system/junk.out", "not a module");
    for (const char16_t* p : {u"/c/zq-rt/system/missing.out", u"/c/zq-rt/system/junk.out"}) {
        const SharedLibrary lib(p);
        EXPECT_FALSE(lib.isLoaded());
    }
    // The zero unit would make the loader load /c/zq-rt/system/sample.out.
    SymbolOverride counted(k_Loader, reinterpret_cast<void*>(countedLoad));
    // The 29 units are the 26 of the real module path, the zero unit and two more. The loader
    // takes a terminated path and would see only the first 26, so the path has to be refused
    // before the call, which the zero count confirms.
    const SharedLibrary cut(WideString(u"/c/zq-rt/system/sample.out\0.x", 29));
    EXPECT_FALSE(cut.isLoaded());
    EXPECT_EQ(s_loads, 0);
}

TEST_F(SharedLibraryTest, DestructionUnloadsOnlyWhenAsked) {
    {
        const SharedLibrary lib(k_Module);
        ASSERT_TRUE(lib.isLoaded());
    }
    EXPECT_FALSE(answerIsFound());

    intptr_t handle = 0;
    {
        // Declared outside the inner block so that it is still in place when lib is destroyed;
        // s_frees then covers both the explicit unload() and the destructor.
        SymbolOverride counted(k_Unloader, reinterpret_cast<void*>(countedFree));
        {
            SharedLibrary lib(k_Module, false, false);
            ASSERT_TRUE(lib.isLoaded());
            handle = lib.handle();
            // With the first flag false even an explicit unload() does nothing, and the handle
            // stays.
            lib.unload();
            EXPECT_TRUE(lib.isLoaded());
        }
        EXPECT_EQ(s_frees, 0);
        EXPECT_TRUE(answerIsFound());
    }
    // The object is gone but its load is not. The handle saved above is the only way left to
    // release it, and without this call the module would stay loaded for the tests that follow.
    EXPECT_EQ(s_realFree(handle, 0), OK);
    EXPECT_FALSE(answerIsFound());
}

TEST_F(SharedLibraryTest, EveryCopyHoldsALoadOfItsOwn) {
    SymbolOverride counted(k_Loader, reinterpret_cast<void*>(countedLoad));
    SharedLibrary a(k_Module, true, true);
    SharedLibrary b(a);
    EXPECT_EQ(s_loads, 2);
    EXPECT_TRUE(b.isLoaded());
    EXPECT_EQ(units(b.path()), k_Module);
    EXPECT_TRUE(b.secondFlag());
    // Drops only the load made by a; b made its own when it was copied, so the function remains
    // visible.
    a.unload();
    EXPECT_TRUE(answerIsFound());

    // Copying an object with nothing loaded loads nothing.
    SharedLibrary c(a);
    EXPECT_EQ(s_loads, 2);
    EXPECT_FALSE(c.isLoaded());

    // Assignment loads for the target and lets go of what it held.
    c = b;
    EXPECT_EQ(s_loads, 3);
    EXPECT_TRUE(c.isLoaded());
    // The source has nothing loaded, so b gives up its load and takes no new one. From here c
    // holds the only load.
    b = a;
    EXPECT_FALSE(b.isLoaded());
    EXPECT_TRUE(answerIsFound());
    c.unload();
    EXPECT_FALSE(answerIsFound());

    // A second load by the same object takes no second reference.
    a.load();
    // The path survives unload(), so the first call loads again and brings the count to 4. This
    // one finds a handle already held and leaves the count there, and a single unload() is then
    // enough.
    a.load();
    EXPECT_EQ(s_loads, 4);
    a.unload();
    EXPECT_FALSE(answerIsFound());
}

TEST_F(SharedLibraryTest, SwapExchangesEverything) {
    SharedLibrary a(k_Module, false, true);
    SharedLibrary b(u"/c/x.dat", true, false);
    const intptr_t handle = a.handle();
    swap(a, b);
    EXPECT_EQ(units(a.path()), u"/c/x.dat");
    EXPECT_EQ(a.handle(), 0);
    EXPECT_TRUE(a.unloadOnDestroy());
    EXPECT_FALSE(a.secondFlag());
    EXPECT_EQ(units(b.path()), k_Module);
    EXPECT_EQ(b.handle(), handle);
    EXPECT_FALSE(b.unloadOnDestroy());
    EXPECT_TRUE(b.secondFlag());
    // The flag that forbids unloading moved to b together with the handle, so neither destructor
    // releases this load.
    EXPECT_EQ(s_realFree(handle, 0), OK);
}

TEST_F(SharedLibraryTest, TheNarrowConstructorLoadsExactlyThePathAndKeepsNone) {
    // Unlike the wide constructor, the narrow one adds no extension, so this fails although
    // sample.out exists.
    const SharedLibrary bare("/c/zq-rt/system/sample");
    EXPECT_FALSE(bare.isLoaded());
    SharedLibrary lib("/c/zq-rt/system/sample.out");
    ASSERT_TRUE(lib.isLoaded());
    EXPECT_EQ(units(lib.path()), u"");
    // The source is loaded but kept no path, so the copy has nothing to load from.
    const SharedLibrary copy(lib);
    EXPECT_FALSE(copy.isLoaded());
    lib.unload();
    EXPECT_FALSE(answerIsFound());
    EXPECT_FALSE(SharedLibrary(static_cast<const char*>(nullptr)).isLoaded());
}

TEST_F(SharedLibraryTest, AMissingOrNullLoaderIsRaised) {
    {
        SymbolRemoval gone(k_Loader);
        EXPECT_EQ(failureOf([] { SharedLibrary lib(k_Module); }),
                  "SharedLibrary::load got error loading library loader symbol");
        EXPECT_EQ(failureOf([] { SharedLibrary lib("/c/zq-rt/system/sample.out"); }),
                  "SharedLibrary deprecated c'tor got error loading library loader symbol");
        // An empty path needs no loader.
        EXPECT_FALSE(SharedLibrary(u"").isLoaded());
        EXPECT_FALSE(SharedLibrary("").isLoaded());
        SharedLibrary none;
        none.load();
    }
    {
        // The lookup now succeeds but yields null, which must be caught before the pointer is
        // called and has a message of its own.
        SymbolOverride null(k_Loader, nullptr);
        EXPECT_EQ(failureOf([] { SharedLibrary lib(k_Module); }),
                  "SharedLibrary::load loaded symbol OK but value was NULL");
        EXPECT_EQ(failureOf([] { SharedLibrary lib("/c/zq-rt/system/sample.out"); }),
                  "SharedLibrary deprecated c'tor loaded symbol OK but value was NULL");
    }
    EXPECT_FALSE(answerIsFound());
}

TEST_F(SharedLibraryTest, AMissingOrNullUnloaderIsRaisedByUnloadOnly) {
    SharedLibrary lib(k_Module);
    ASSERT_TRUE(lib.isLoaded());
    {
        // A failed unload() must keep the handle; otherwise the load could not be released once
        // the unloader is back, as happens further down.
        SymbolRemoval gone(k_Unloader);
        EXPECT_EQ(failureOf([&] { lib.unload(); }),
                  "SharedLibrary::unload got error loading library unloader symbol");
        EXPECT_TRUE(lib.isLoaded());
        // The destructor keeps the failure to itself; that load stays.
        SharedLibrary copy(lib);
    }
    {
        SymbolOverride null(k_Unloader, nullptr);
        EXPECT_EQ(failureOf([&] { lib.unload(); }),
                  "SharedLibrary::unload loaded symbol OK but value was NULL");
    }
    const intptr_t handle = lib.handle();
    lib.unload();
    EXPECT_TRUE(answerIsFound());  // the copy's load
    // The handle was read from lib, yet it releases the load left by the copy: both loads of the
    // module share one handle, and each needs its own release.
    EXPECT_EQ(s_realFree(handle, 0), OK);
    EXPECT_FALSE(answerIsFound());
}

}  // namespace
