// Binding-classes text of any bytes: the parser must agree with a plain
// model that splits the text into fields first, and every group it reads
// must come back unchanged through the group text that registration writes.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "registrar/binding_classes.h"
#include "vksutils/vksutils.h"

namespace {

// Each byte is widened as unsigned, so 0x80 to 0xFF stay below 0x100 instead of being
// sign-extended; the pushed zero ends the text for vksGuidFromString.
GUID guidOf(const std::string& field) {
    std::vector<WCHAR> wide;
    for (unsigned char c : field) wide.push_back(c);
    wide.push_back(0);
    return vksGuidFromString(wide.data());
}

// Leading digits count and the rest is ignored: "3x" gives 3, and a field without digits gives 0.
// strtoll saturates on overflow, so the clamp holds for digit runs of any length.
int32_t countOf(const std::string& field) {
    const long long n = strtoll(field.c_str(), nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

// The fields between the colons; a text that ends with ":" has an empty last
// field, which is never read.
std::map<GUID, std::vector<GUID>> model(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // An empty field between two colons is still read; only an empty last one counts as absent.
    auto readable = [&](size_t j) {
        return j < fields.size() && !(j + 1 == fields.size() && fields[j].empty());
    };
    std::map<GUID, std::vector<GUID>> table;
    size_t i = 0;
    // With A to D standing for GUID texts, "A:2:B:C:D:1" stores A with B and C, moves i to 4, then
    // stores D with no classes because field 6 does not exist.
    while (readable(i) && readable(i + 1)) {
        const int32_t n = countOf(fields[i + 1]);
        std::vector<GUID> classes;
        size_t j = i + 2;
        bool ended = false;
        // A zero or negative count reads no class and leaves j at the next group. A huge count
        // stops where the fields run out.
        for (int32_t k = 0; k < n; ++k, ++j) {
            if (!readable(j)) {
                ended = true;
                break;
            }
            classes.push_back(guidOf(fields[j]));
        }
        // Assignment lets the last group of a repeated GUID win, and a group cut short keeps the
        // classes read so far.
        table[guidOf(fields[i])] = classes;
        if (ended) break;
        i = j;
    }
    return table;
}

bool same(const BindingClassList& a, const std::vector<GUID>& b) {
    if (a.size() != b.size()) return false;
    for (uint32_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminator, so strnlen bounds the search; both sides see only the bytes
    // before the first NUL.
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    BindingClassTable table;
    parseBindingClasses(text.c_str(), table);

    const std::map<GUID, std::vector<GUID>> expected = model(text);
    // Equal sizes, with every expected key found below, rule out extra groups in the table.
    if (table.size() != expected.size()) abort();
    for (const auto& group : expected) {
        const auto found = table.find(group.first);
        if (found == table.end() || !same(found->second, group.second)) abort();
    }

    for (const auto& group : table) {
        const zq::vyn::NarrowString written = bindingClassGroupText(group.first, group.second);
        BindingClassTable again;
        parseBindingClasses(written.c_str(), again);
        if (again.size() != 1) abort();
        const auto found = again.find(group.first);
        if (found == again.end()) abort();
        std::vector<GUID> classes(group.second.begin(), group.second.end());
        if (!same(found->second, classes)) abort();
    }
    return 0;
}
