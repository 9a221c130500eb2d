// Arbitrary registration files under a temporary root, asked for one resource
// of one component file, with and without a separator and at several length
// limits.  Nothing may crash; a failure leaves the result pointer alone; a
// text handed out fits the limit with its terminator; the first component's
// text, asked for alone, is where the joined text begins; and the leak check
// of the fuzzing engine sees every allocation freed after each input.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

const WCHAR k_ComponentFile[] = u"/c/zq-rt/system/widgets.out";
const WCHAR k_ResourceName[] = u"Title";
const char k_Separator[] = ", ";
const int32_t k_Limits[] = {1, 7, 4096};

std::string s_root;
std::string s_registrationFile;

void removeRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(s_root, ignored);
}

void writeHostFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    if (size != 0 && fwrite(data, 1, size, file) != size) abort();
    if (fclose(file) != 0) abort();
}

struct Lookup {
    HRESULT result;
    bool set;
    std::string text;
};

char s_untouched;

Lookup lookUp(const char* separator, int32_t limit) {
    char* result = &s_untouched;
    Lookup lookup;
    lookup.result =
        vksGetStringResource(separator, k_ComponentFile, k_ResourceName, &result, limit);
    lookup.set = result != &s_untouched;
    if (lookup.result != S_OK && lookup.result != E_FAIL) abort();
    if (lookup.result == E_FAIL && lookup.set) abort();
    if (lookup.set) {
        if (result == nullptr) abort();
        const size_t length = strnlen(result, static_cast<size_t>(limit));
        if (length >= static_cast<size_t>(limit)) abort();
        lookup.text.assign(result, length);
        vksFree(result);
    }
    return lookup;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vksfuzz-resource-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    s_root = pattern;
    const std::string system = s_root + "/c/zq-rt/system";
    std::filesystem::create_directories(system);
    s_registrationFile = system + "/vks.vkr";
    atexit(removeRoot);
    // Warnings on, so that their formatting of whatever names the file holds
    // is exercised too; the lines themselves go nowhere.
    const char trace[] = "2 0";
    writeHostFile(system + "/vkstrace.txt", reinterpret_cast<const uint8_t*>(trace),
                  sizeof trace - 1);
    if (freopen("/dev/null", "w", stdout) == nullptr) abort();
    zqrtSetRoot(s_root.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x8000) return 0;
    writeHostFile(s_registrationFile, data, size);
    for (int32_t limit : k_Limits) {
        const Lookup first = lookUp(nullptr, limit);
        const Lookup joined = lookUp(k_Separator, limit);
        // The first matching component is asked in both walks.
        if (first.result == S_OK && joined.result != S_OK) abort();
        const std::string& head = first.text;
        if (first.set && joined.text.compare(0, head.size(), head) != 0) abort();
    }
    return 0;
}
