// GUID and number texts: the module's functions beside snprintf/sscanf with
// a widening copy, and beside std::to_chars/from_chars with the same copy.
// Every variant of a "to" benchmark ends with a new wide text of the heap,
// freed again; every "from" benchmark starts from wide text.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>
#include <vector>

#include "vksutils/vksutils.h"

namespace {

// The start value is fixed, so the variants of a benchmark all convert the same 64 GUIDs. The
// count has to stay 64, because the loops pick a sample with i++ & 63.
std::vector<GUID> sampleGuids() {
    std::vector<GUID> guids(64);
    uint32_t seed = 0x12345678;
    for (GUID& guid : guids) {
        // Unsigned arithmetic wraps modulo 2^32. In a sequence like this the low bits repeat after
        // few steps, so the narrower fields below take the high bits of a step.
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        guid.Data1 = next();
        guid.Data2 = static_cast<uint16_t>(next() >> 16);
        guid.Data3 = static_cast<uint16_t>(next() >> 16);
        for (uint8_t& byte : guid.Data4) byte = static_cast<uint8_t>(next() >> 24);
    }
    return guids;
}

// Signed doubles of widely spread size, the same on every run.
std::vector<double> sampleDoubles() {
    std::vector<double> values;
    uint32_t seed = 0x9E3779B9;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double mantissa = static_cast<double>(seed) / 4294967296.0;
        // seed % 41 is 0 to 40, so the exponent runs from -20 to 20.
        const int exponent = static_cast<int>(seed % 41) - 20;
        // Each fourth value is a bare power of ten, which prints with few digits; the others carry
        // a fraction below 1 with many. Each third is negative: i = 3 gives a negative fraction, i
        // = 4 a positive power of ten.
        values.push_back((i % 4 == 0 ? 1.0 : mantissa) * __builtin_pow(10.0, exponent) *
                         (i % 3 == 0 ? -1 : 1));
    }
    return values;
}

// Integers of mixed length, so that short and long texts both occur.
std::vector<int32_t> sampleIntegers() {
    std::vector<int32_t> values;
    uint32_t seed = 0xDEADBEEF;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The shift is 0 to 30 bits and keeps the sign: 0 leaves the full 32-bit range, 30 leaves
        // only -2 to 1.
        values.push_back(static_cast<int32_t>(seed) >> (seed % 31));
    }
    return values;
}

// The peers' last step: the narrow text as a new wide text of the heap.
WCHAR* widen(const char* text, size_t length) {
    // One unit more than length, for the terminator. The caller owns the text and releases it with
    // free, not with vksFree.
    WCHAR* wide = static_cast<WCHAR*>(malloc((length + 1) * sizeof(WCHAR)));
    // The cast keeps a byte above 0x7F from being sign-extended where char is signed: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    wide[length] = 0;
    return wide;
}

// The texts come from vksGuidToString, so every parser is given that function's format, in the
// order of sampleGuids.
std::vector<std::u16string> sampleGuidTexts() {
    std::vector<std::u16string> texts;
    for (const GUID& guid : sampleGuids()) {
        WCHAR* text = vksGuidToString(guid);
        // The string takes its own copy, which is why the text can be freed on the next line.
        texts.emplace_back(text);
        vksFree(text);
    }
    return texts;
}

// ---- GUID to text

void BM_GuidToString_vks(benchmark::State& state) {
    // Built before the loop, so that making the samples is not timed.
    const std::vector<GUID> guids = sampleGuids();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division: after 63 comes 64 & 63 = 0.
        WCHAR* text = vksGuidToString(guids[i++ & 63]);
        benchmark::DoNotOptimize(text);
        // Freed inside the timed loop, so the measured time covers the allocation and its release,
        // as it does for the peers.
        vksFree(text);
    }
}

void BM_GuidToString_snprintf(benchmark::State& state) {
    const std::vector<GUID> guids = sampleGuids();
    size_t i = 0;
    for (auto _ : state) {
        const GUID& g = guids[i++ & 63];
        // The text takes 38 characters and a terminator, 39 of the 48 bytes.
        char buffer[48];
        // The precision pads with zeros, so a Data2 of 0x1A prints as 001A. %lX reads an unsigned
        // long from the variable arguments, hence the cast of each field.
        const int length = snprintf(
            buffer, sizeof(buffer), "{%.8lX-%.4lX-%.4lX-%.2lX%.2lX-%.2lX%.2lX%.2lX%.2lX%.2lX%.2lX}",
            static_cast<unsigned long>(g.Data1), static_cast<unsigned long>(g.Data2),
            static_cast<unsigned long>(g.Data3), static_cast<unsigned long>(g.Data4[0]),
            static_cast<unsigned long>(g.Data4[1]), static_cast<unsigned long>(g.Data4[2]),
            static_cast<unsigned long>(g.Data4[3]), static_cast<unsigned long>(g.Data4[4]),
            static_cast<unsigned long>(g.Data4[5]), static_cast<unsigned long>(g.Data4[6]),
            static_cast<unsigned long>(g.Data4[7]));
        WCHAR* text = widen(buffer, static_cast<size_t>(length));
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

// to_chars has no zero padding and no upper case: both are added by hand.
char* hexField(char* out, uint32_t value, int digits) {
    // Eight digits hold any 32-bit value in base 16, so to_chars cannot run out of room and its
    // error code needs no test. It writes no terminator; end marks the length.
    char raw[8];
    const char* end = std::to_chars(raw, raw + sizeof(raw), value, 16).ptr;
    const int length = static_cast<int>(end - raw);
    // For 0x1A and 4 digits raw holds "1a": two zeros go out first, then "1A". A value longer than
    // digits would be written whole, so callers pass the full width of the field.
    for (int pad = length; pad < digits; ++pad) *out++ = '0';
    // Digits sort below 'a' and pass unchanged; a letter moves down by 32, from 'a' to 'A'.
    for (const char* p = raw; p != end; ++p) *out++ = (*p >= 'a') ? static_cast<char>(*p - 32) : *p;
    return out;
}

void BM_GuidToString_to_chars(benchmark::State& state) {
    const std::vector<GUID> guids = sampleGuids();
    size_t i = 0;
    for (auto _ : state) {
        const GUID& g = guids[i++ & 63];
        char buffer[48];
        char* p = buffer;
        *p++ = '{';
        p = hexField(p, g.Data1, 8);
        *p++ = '-';
        p = hexField(p, g.Data2, 4);
        *p++ = '-';
        p = hexField(p, g.Data3, 4);
        *p++ = '-';
        p = hexField(p, g.Data4[0], 2);
        p = hexField(p, g.Data4[1], 2);
        *p++ = '-';
        // The last six bytes form one group of 12 digits without a dash.
        for (int b = 2; b < 8; ++b) p = hexField(p, g.Data4[b], 2);
        *p++ = '}';
        // The buffer has no terminator here: widen goes by the length, 38, and adds its own.
        WCHAR* text = widen(buffer, static_cast<size_t>(p - buffer));
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

// ---- GUID from text

void BM_GuidFromString_vks(benchmark::State& state) {
    const std::vector<std::u16string> texts = sampleGuidTexts();
    size_t i = 0;
    for (auto _ : state) {
        // The GUID comes back by value, so this loop has no text to free.
        GUID guid = vksGuidFromString(texts[i++ & 63].c_str());
        benchmark::DoNotOptimize(guid);
    }
}

// The peers read a narrow copy of the wide text.
size_t narrow(const std::u16string& text, char* out, size_t capacity) {
    // Longer text is cut to leave room for the terminator. capacity must be at least 1, or
    // capacity - 1 wraps around.
    size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    // A plain cast would drop the high byte and could turn a foreign character into a valid digit:
    // U+0141 would become 0x41, 'A'. The '?' makes the parsers stop there instead.
    for (size_t i = 0; i < length; ++i) out[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    out[length] = '\0';
    return length;
}

void BM_GuidFromString_sscanf(benchmark::State& state) {
    const std::vector<std::u16string> texts = sampleGuidTexts();
    size_t i = 0;
    for (auto _ : state) {
        char buffer[48];
        narrow(texts[i++ & 63], buffer, sizeof(buffer));
        // The targets have the types that %lx and %x write to, wider than the GUID's fields; the
        // values are narrowed after the scan.
        unsigned long d1 = 0;
        unsigned d2 = 0, d3 = 0, b[8] = {};
        GUID guid = {};
        // The widths split digits that have no separator between them: without the 2, one %x would
        // take the whole last group. Fewer than 11 converted fields leave the GUID all zero.
        if (sscanf(buffer, "{%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0], &b[1],
                   &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) == 11) {
            guid.Data1 = static_cast<uint32_t>(d1);
            guid.Data2 = static_cast<uint16_t>(d2);
            guid.Data3 = static_cast<uint16_t>(d3);
            for (int k = 0; k < 8; ++k) guid.Data4[k] = static_cast<uint8_t>(b[k]);
        }
        benchmark::DoNotOptimize(guid);
    }
}

// True only if all the digits were read. from_chars stops at the first character that is no digit,
// so "12G4" succeeds with 0x12 but ends two characters short and is rejected here.
bool hexGroup(const char* p, int digits, uint32_t& value) {
    const std::from_chars_result read = std::from_chars(p, p + digits, value, 16);
    return read.ec == std::errc() && read.ptr == p + digits;
}

void BM_GuidFromString_from_chars(benchmark::State& state) {
    const std::vector<std::u16string> texts = sampleGuidTexts();
    size_t i = 0;
    for (auto _ : state) {
        char buffer[48];
        const size_t length = narrow(texts[i++ & 63], buffer, sizeof(buffer));
        GUID guid = {};
        // Left without values on purpose of speed or not, these are read only when ok is true, and
        // then every hexGroup call has filled its own.
        uint32_t d1, d2, d3, b[8];
        // Offsets from s skip the brace: groups start at 0, 9, 14, 19 and 24, with dashes at 8,
        // 13, 18 and 23.
        const char* s = buffer + 1;
        // The length is tested first, and && stops at the first failure, so no index reaches past
        // the text.
        bool ok = length == 38 && buffer[0] == '{' && buffer[37] == '}' && s[8] == '-' &&
                  s[13] == '-' && s[18] == '-' && s[23] == '-' && hexGroup(s, 8, d1) &&
                  hexGroup(s + 9, 4, d2) && hexGroup(s + 14, 4, d3) && hexGroup(s + 19, 2, b[0]) &&
                  hexGroup(s + 21, 2, b[1]);
        // Reads the pairs at s + 24 to s + 34 and stops at the first bad one.
        for (int k = 0; ok && k < 6; ++k) ok = hexGroup(s + 24 + 2 * k, 2, b[2 + k]);
        if (ok) {
            guid.Data1 = d1;
            guid.Data2 = static_cast<uint16_t>(d2);
            guid.Data3 = static_cast<uint16_t>(d3);
            for (int k = 0; k < 8; ++k) guid.Data4[k] = static_cast<uint8_t>(b[k]);
        }
        benchmark::DoNotOptimize(guid);
    }
}

// ---- f64 to text

void BM_F64ToString_vks(benchmark::State& state) {
    const std::vector<double> values = sampleDoubles();
    size_t i = 0;
    for (auto _ : state) {
        WCHAR* text = vksF64ToString(values[i++ & 63]);
        benchmark::DoNotOptimize(text);
        vksFree(text);
    }
}

void BM_F64ToString_snprintf(benchmark::State& state) {
    const std::vector<double> values = sampleDoubles();
    size_t i = 0;
    for (auto _ : state) {
        // The longest text of %.15g, such as -1.23456789012345e-308, has 22 characters and fits
        // with its terminator.
        char buffer[32];
        const int length = snprintf(buffer, sizeof(buffer), "%.15g", values[i++ & 63]);
        WCHAR* text = widen(buffer, static_cast<size_t>(length));
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

void BM_F64ToString_to_chars(benchmark::State& state) {
    const std::vector<double> values = sampleDoubles();
    size_t i = 0;
    for (auto _ : state) {
        char buffer[32];
        // The general format with precision 15 gives the text of %.15g in the C locale, so both
        // peers produce the same digits.
        const char* end = std::to_chars(buffer, buffer + sizeof(buffer), values[i++ & 63],
                                        std::chars_format::general, 15)
                              .ptr;
        WCHAR* text = widen(buffer, static_cast<size_t>(end - buffer));
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

// ---- i32 to text

void BM_I32ToString_vks(benchmark::State& state) {
    const std::vector<int32_t> values = sampleIntegers();
    size_t i = 0;
    for (auto _ : state) {
        WCHAR* text = vksI32ToString(values[i++ & 63]);
        benchmark::DoNotOptimize(text);
        vksFree(text);
    }
}

void BM_I32ToString_snprintf(benchmark::State& state) {
    const std::vector<int32_t> values = sampleIntegers();
    size_t i = 0;
    for (auto _ : state) {
        // The longest value, -2147483648, takes 11 characters and a terminator.
        char buffer[16];
        const int length =
            snprintf(buffer, sizeof(buffer), "%ld", static_cast<long>(values[i++ & 63]));
        WCHAR* text = widen(buffer, static_cast<size_t>(length));
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

void BM_I32ToString_to_chars(benchmark::State& state) {
    const std::vector<int32_t> values = sampleIntegers();
    size_t i = 0;
    for (auto _ : state) {
        char buffer[16];
        const char* end = std::to_chars(buffer, buffer + sizeof(buffer), values[i++ & 63]).ptr;
        WCHAR* text = widen(buffer, static_cast<size_t>(end - buffer));
        benchmark::DoNotOptimize(text);
        free(text);
    }
}

}  // namespace

// Runs follow the order of registration, so each group shows the module first and its peers below
// it.
BENCHMARK(BM_GuidToString_vks);
BENCHMARK(BM_GuidToString_snprintf);
BENCHMARK(BM_GuidToString_to_chars);
BENCHMARK(BM_GuidFromString_vks);
BENCHMARK(BM_GuidFromString_sscanf);
BENCHMARK(BM_GuidFromString_from_chars);
BENCHMARK(BM_F64ToString_vks);
BENCHMARK(BM_F64ToString_snprintf);
BENCHMARK(BM_F64ToString_to_chars);
BENCHMARK(BM_I32ToString_vks);
BENCHMARK(BM_I32ToString_snprintf);
BENCHMARK(BM_I32ToString_to_chars);

BENCHMARK_MAIN();
