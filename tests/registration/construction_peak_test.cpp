// What a construction needs on the heap beyond what it keeps.  Over a
// thousand products of a dictionary and an expert each, the most the heap
// held while the registrar callers receive was constructed may exceed what
// stays held by the registrar (its document and its registry) by no more
// than the size of the registration file: the walk of the contents section,
// the listing of the product files and the product documents are all small
// beside the file.  Bytes are counted, not timed, so the bound holds in
// every leg alike.

#include <gtest/gtest.h>
#include <stdio.h>

#include <ostream>
#include <string>

#include "support/system_directory.h"
#include "registrar/linux_registrar.h"
#include "support/heap_peak.h"

namespace {

constexpr int k_Products = 1000;
// The whole peak against the file, in tenths: the document, the registry
// and the binding classes held after a construction take most of it.
constexpr int64_t k_PeakToFileTenths = 40;

std::string identifier(char kind, int product) {
    char text[40];
    snprintf(text, sizeof text, "{%c%07X-0000-4000-8000-000000000000}", kind, product);
    return text;
}

void installProducts(vks_test::SystemDirectory& dir) {
    for (int p = 0; p < k_Products; ++p) {
        const std::string n = std::to_string(p);
        const std::string dd = identifier('D', p);
        const std::string expert = identifier('E', p);
        dir.writeProduct("product" + n + ".vkr",
                         "[ZULComponents]\ndictionary" + n + "=dictionary" + n + "\nexpert" + n +
                             "=expert" + n + "\n[dictionary" + n + "]\nIdentifier=" + dd +
                             "\nFileName=dictionary" + n + "\nSchemaVersion=1\nPrefix=d" + n +
                             "\n[expert" + n + "]\nIdentifier=" + expert + "\nFileName=expert" + n +
                             ".vke\nBINDING_CLASSES=" + expert + ":1:" + dd + "\n");
    }
}

struct Heap {
    int64_t peak;
    int64_t held;
};

// The peak and the bytes still held once the registrar stands, both above
// what was live before.
Heap constructCounted() {
    const int64_t before = vks_test::liveHeapBytes();
    vks_test::resetHeapPeak();
    CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(u"/c/zq-rt/system/vks.vkr");
    registrar->AddRef();
    const Heap heap{vks_test::peakHeapBytes() - before, vks_test::liveHeapBytes() - before};
    registrar->Release();
    return heap;
}

struct PeakCase {
    const char* name;
    // Constructions before the counted one.
    int earlier;
};

// Names the row in the test's output.
void PrintTo(const PeakCase& row, std::ostream* out) { *out << row.name; }

class ConstructionPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(ConstructionPeak, ExceedsWhatIsHeldByLessThanTheRegistrationFile) {
    vks_test::SystemDirectory dir;
    installProducts(dir);
    for (int i = 0; i < GetParam().earlier; ++i) constructCounted();
    const Heap heap = constructCounted();
    const int64_t file = static_cast<int64_t>(dir.registration().size());
    ASSERT_GT(file, 0);
    EXPECT_LE(heap.peak - heap.held, file)
        << "peak " << heap.peak << ", held " << heap.held << ", file " << file;
    EXPECT_LE(10 * heap.peak, k_PeakToFileTenths * file)
        << "peak " << heap.peak << ", file " << file;
    printf("%s construction of %d products: peak %.2fx, held %.2fx the file of %lld bytes\n",
           GetParam().name, k_Products, static_cast<double>(heap.peak) / file,
           static_cast<double>(heap.held) / file, static_cast<long long>(file));
}

INSTANTIATE_TEST_SUITE_P(Constructions, ConstructionPeak,
                         ::testing::Values(PeakCase{"first", 0}, PeakCase{"unchanged", 1}),
                         [](const ::testing::TestParamInfo<PeakCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
