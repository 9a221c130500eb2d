/*
 * Writes product registration files into a fresh temporary directory and keeps each such base in a
 * map keyed by products and pairs per product. Benchmarks asking for the same shape share one
 * base, so its files are generated once. The text depends only on the product and pair numbers,
 * which makes every base of a shape identical. Destroying the map at program end removes the
 * directories.
 */
#include "installed_base.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "zqrt/zqrt_fs.h"

namespace construction_bench {

namespace {

namespace fs = std::filesystem;

constexpr int k_ClassPool = 64;
constexpr time_t k_Installed = 1000000000;  // 2001-09-09: every stamp well in the past

std::string guidText(unsigned data1, unsigned long long tag) {
    // The usual text takes 38 characters and the terminator; snprintf would cut anything beyond
    // the buffer.
    char text[48];
    snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012llX}", data1, tag);
    return text;
}

// Pair p of product n: its two names in the list, its two sections.
void appendPair(int n, int p, std::string& list, std::string& sections) {
    const std::string tail = std::to_string(n) + "_" + std::to_string(p);
    const std::string dictionary = "dd" + tail;
    const std::string expert = "expert" + tail;
    // Each pair takes two consecutive tags, so identifiers within a product never collide: pair 3
    // gets 6 for the dictionary and 7 for the expert. The product number in the first field
    // separates products.
    const unsigned long long tag = 2ull * static_cast<unsigned long long>(p);
    const std::string expertId = guidText(static_cast<unsigned>(n), tag + 1);
    list += dictionary + "=" + dictionary + "\n" + expert + "=" + expert + "\n";
    sections += "[" + dictionary + "]\nIdentifier=" + guidText(static_cast<unsigned>(n), tag) +
                "\nFileName=" + dictionary + "\nSchemaVersion=3\nPrefix=p" + tail + "\n";
    sections += "[" + expert + "]\nIdentifier=" + expertId + "\nFileName=" + expert +
                ".vke\nBINDING_CLASSES=\"" + expertId + ":2";
    for (int c = 0; c < 2; ++c) {
        // Product 60, pair 3 gets classes 63 and 70 % 64 = 6. The step of 7 is smaller than the
        // pool, so the two always differ.
        const unsigned bindingClass = static_cast<unsigned>((n + p + c * 7) % k_ClassPool);
        sections += ":" + guidText(0xC0000000u, bindingClass);
    }
    sections += "\"\n";
}

void writeProduct(const std::string& directory, int n, int pairs) {
    std::string list = "[ZULComponents]\n";
    std::string sections;
    for (int p = 0; p < pairs; ++p) appendPair(n, p, list, sections);
    const std::string path = directory + "/product" + std::to_string(n) + ".vkr";
    std::ofstream(path, std::ios::binary) << list << sections;
    // Product 5 is stamped five seconds after the base time. The stream above is a temporary,
    // already closed here, so its write cannot overwrite the stamp.
    const struct timespec times[2] = {{k_Installed + n, 0}, {k_Installed + n, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Bases by (products, pairs per product), alive until the program ends.
std::map<std::pair<int, int>, std::unique_ptr<InstalledBase>>& s_bases() {
    static std::map<std::pair<int, int>, std::unique_ptr<InstalledBase>> bases;
    return bases;
}

}  // namespace

InstalledBase::InstalledBase(int products, int pairsPerProduct)
    : m_components(2 * products * pairsPerProduct) {
    std::string pattern = (fs::temp_directory_path() / "vksbench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) abort();
    m_hostRoot = pattern;
    const std::string system = m_hostRoot + k_SystemDirectory;
    fs::create_directories(system);
    for (int n = 0; n < products; ++n) writeProduct(system, n, pairsPerProduct);
}

InstalledBase::~InstalledBase() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_hostRoot, ignored);
}

const InstalledBase& InstalledBase::ofProducts(int products) {
    std::unique_ptr<InstalledBase>& base = s_bases()[{products, 1}];
    if (!base) base.reset(new InstalledBase(products, 1));
    return *base;
}

const InstalledBase& InstalledBase::ofOneProduct(int components) {
    // 1000 components become 500 pairs; an odd count is rounded down, so 1001 finds the same base.
    std::unique_ptr<InstalledBase>& base = s_bases()[{1, components / 2}];
    if (!base) base.reset(new InstalledBase(1, components / 2));
    return *base;
}

std::string InstalledBase::registrationFile() const {
    return m_hostRoot + k_SystemDirectory + "/vks.vkr";
}

void InstalledBase::use() const { zqrtSetRoot(m_hostRoot.c_str()); }

}  // namespace construction_bench
