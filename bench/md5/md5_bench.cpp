// MD5 throughput: Cmd5vks against OpenSSL's EVP MD5 on the same blocks.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/md5vks.h"

#if defined(VKS_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif

namespace {

// Fills a block with pseudo-random bytes that both benchmarks hash, at sizes from 64 bytes to 1
// MiB. The size is the seed, so each implementation gets identical input for a given size, and the
// block is made before the timed loop starts.
std::vector<uint8_t> randomBlock(size_t size) {
    std::mt19937 random(static_cast<uint32_t>(size));
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

void BM_Cmd5vks(benchmark::State& state) {
    const auto bytes = randomBlock(static_cast<size_t>(state.range(0)));
    uint8_t digest[16];
    for (auto _ : state) {
        Cmd5vks::Digest(bytes.data(), bytes.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    // Turns the time into bytes per second: 1,000 iterations of 2,048 bytes count as 2,048,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Cmd5vks)->Name("MD5_vks Cmd5vks")->Arg(64)->Arg(2048)->Arg(65536)->Arg(1 << 20);

#if defined(VKS_HAVE_OPENSSL)
void BM_OpenSslMd5(benchmark::State& state) {
    const auto bytes = randomBlock(static_cast<size_t>(state.range(0)));
    uint8_t digest[16];
    unsigned int size = 0;
    for (auto _ : state) {
        // The one-shot call sets up and frees its digest context each time, a cost that weighs
        // most on the 64-byte block.
        EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenSslMd5)->Name("MD5_OpenSSL MD5")->Arg(64)->Arg(2048)->Arg(65536)->Arg(1 << 20);
#endif

}  // namespace

BENCHMARK_MAIN();
