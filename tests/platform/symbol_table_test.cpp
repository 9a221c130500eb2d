// The system symbol table: added entries first, then the process's globals.

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>

#include "zqrt/zqrt_sym.h"
#include "zqrt/zqrt_sys.h"

namespace {

// Types are compared whole, so an entry must carry SYM_GLOBAL together with its kind, and no other
// bit.
const SYM_TYPE k_text = SYM_GLOBAL | SYM_TEXT;
const SYM_TYPE k_data = SYM_GLOBAL | SYM_DATA;

struct Found {
    STATUS status;
    char* value;
    SYM_TYPE type;
};

// The fields start as ERROR, null and 0, so a failed lookup shows no value left from an earlier
// one.
Found find(const char* name) {
    Found found{ERROR, nullptr, 0};
    found.status = symFindByName(sysSymTbl, name, &found.value, &found.type);
    return found;
}

// Calls the address as a function without arguments that returns int. Nothing checks that it is
// one, so callers assert the lookup first.
int callClockRate(char* value) { return reinterpret_cast<int (*)(void)>(value)(); }

TEST(SymbolTable, HoldsTheLoaderWhichIsNotExported) {
    for (const char* name : {"VxLoadLibraryFromPath", "VxFreeLibrary"}) {
        const Found found = find(name);
        EXPECT_EQ(found.status, OK) << name;
        EXPECT_NE(found.value, nullptr) << name;
        EXPECT_EQ(found.type, k_text) << name;
        // dlsym finds nothing under the name, so the answer above came from an added entry and not
        // from the process's globals.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
}

TEST(SymbolTable, FallsBackToTheProcesssGlobalSymbols) {
    const Found function = find("sysClkRateGet");
    ASSERT_EQ(function.status, OK);
    EXPECT_EQ(function.type, k_text);
    EXPECT_EQ(callClockRate(function.value), 60);

    // For data the table gives the address of the variable, not its content: it is read through
    // once before it is compared with sysSymTbl.
    const Found data = find("sysSymTbl");
    ASSERT_EQ(data.status, OK);
    EXPECT_EQ(data.type, k_data);
    EXPECT_EQ(*reinterpret_cast<SYMTAB_ID*>(data.value), sysSymTbl);

    char* untouched = nullptr;
    errno = 0;
    // The type may be left out by passing null, but the place for the value may not, as the test
    // of bad arguments shows.
    EXPECT_EQ(symFindByName(sysSymTbl, "zqrtNoSuchSymbolAnywhere", &untouched, nullptr), ERROR);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(untouched, nullptr);
}

TEST(SymbolTable, NewestEntryHidesOlderOnesUntilRemoved) {
    // Only the addresses of these two matter, as values that can be told apart; nothing calls or
    // reads through them.
    int first = 0;
    int second = 0;
    const char* name = "sysClkRateGet";
    ASSERT_EQ(symAdd(sysSymTbl, name, reinterpret_cast<char*>(&first), k_data, 0), OK);
    EXPECT_EQ(find(name).value, reinterpret_cast<char*>(&first));
    ASSERT_EQ(symAdd(sysSymTbl, name, reinterpret_cast<char*>(&second), k_text, 7), OK);
    EXPECT_EQ(find(name).value, reinterpret_cast<char*>(&second));
    EXPECT_EQ(find(name).type, k_text);

    // Removal goes by name and kind.
    ASSERT_EQ(symRemove(sysSymTbl, name, k_data), OK);
    EXPECT_EQ(find(name).value, reinterpret_cast<char*>(&second));
    ASSERT_EQ(symRemove(sysSymTbl, name, k_text), OK);
    // With both entries gone, the lookup reaches the process's own function again.
    const Found global = find(name);
    ASSERT_EQ(global.status, OK);
    EXPECT_EQ(callClockRate(global.value), 60);

    // The global symbol itself cannot be removed.
    errno = 0;
    EXPECT_EQ(symRemove(sysSymTbl, name, k_text), ERROR);
    EXPECT_EQ(errno, ENOENT);

    const char* own = "zqrtTestOnlySymbol";
    // A null value is a valid entry, so only the status tells it from a name that is not found.
    ASSERT_EQ(symAdd(sysSymTbl, own, nullptr, k_data, 0), OK);
    EXPECT_EQ(find(own).status, OK);
    EXPECT_EQ(find(own).value, nullptr);
    EXPECT_EQ(symRemove(sysSymTbl, own, k_data), OK);
    EXPECT_EQ(find(own).status, ERROR);
}

TEST(SymbolTable, RemovedLoaderIsNotFound) {
    // Keeps the value and type, which are needed to put the same entry back at the end.
    const Found loader = find("VxLoadLibraryFromPath");
    ASSERT_EQ(loader.status, OK);
    ASSERT_EQ(symRemove(sysSymTbl, "VxLoadLibraryFromPath", loader.type), OK);
    char* value = nullptr;
    errno = 0;
    EXPECT_EQ(symFindByName(sysSymTbl, "VxLoadLibraryFromPath", &value, nullptr), ERROR);
    EXPECT_EQ(errno, ENOENT);
    // Removing one loader function leaves the other in place.
    EXPECT_EQ(find("VxFreeLibrary").status, OK);

    // Put back, for whatever runs next in this process.
    ASSERT_EQ(symAdd(sysSymTbl, "VxLoadLibraryFromPath", loader.value, loader.type, 0), OK);
    EXPECT_EQ(find("VxLoadLibraryFromPath").value, loader.value);
}

TEST(SymbolTable, RefusesBadArguments) {
    int other = 0;
    // The address of an int stands in for a table other than sysSymTbl, the only one the calls
    // accept.
    SYMTAB_ID otherTable = reinterpret_cast<SYMTAB_ID>(&other);
    char* value = nullptr;
    const STATUS results[] = {
        symFindByName(otherTable, "sysClkRateGet", &value, nullptr),
        symFindByName(sysSymTbl, nullptr, &value, nullptr),
        symFindByName(sysSymTbl, "sysClkRateGet", nullptr, nullptr),
        symAdd(otherTable, "x", nullptr, k_data, 0),
        symAdd(sysSymTbl, nullptr, nullptr, k_data, 0),
        symAdd(sysSymTbl, "", nullptr, k_data, 0),
        symRemove(otherTable, "VxFreeLibrary", k_text),
        symRemove(sysSymTbl, nullptr, k_text),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i) {
        EXPECT_EQ(results[i], ERROR) << "call " << i;
    }
    // The list above leaves just the errno of its last failing call, so one call is made again to
    // check its errno by itself.
    errno = 0;
    EXPECT_EQ(symAdd(sysSymTbl, "", nullptr, k_data, 0), ERROR);
    EXPECT_EQ(errno, EINVAL);
    // The refused removals, one of which named this very entry through the other table, took
    // nothing away.
    EXPECT_EQ(find("VxFreeLibrary").status, OK);
}

}  // namespace
