// The foundation's strings and text conversions beside the same work done by
// the standard library and by glibc's iconv, in one run.
//
//   Utf8Decode/Encode   Utf8ToWide / WideToUtf8  vs  std::codecvt<char16_t>  vs  iconv
//   Widen/Narrow        AnsiToWide / WideToAnsi  vs  hand-rolled std loops   vs  iconv
//   Append*             WideString/NarrowString  vs  std::u16string/std::string
//   Assign, CompareNoCase
//
// Every conversion allocates its result, as the foundation's functions do.
// Texts: registration-file-like lines, mostly ASCII with some accented
// letters and euro signs ("mixed"), or pure ASCII ("ascii").

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <locale>
#include <memory>
#include <string>

#include "foundation/osdep/text_conversion.h"
#include "foundation/string_base.h"
#include "foundation/utf8.h"

namespace {

using namespace zq::vyn;

// About 4 KB of text.
std::u16string makeWide(bool mixed) {
    // Both variants are 58 units long, so the mixed and the ASCII runs convert the same number of
    // UTF-16 units and differ only in their content.
    const std::u16string line =
        mixed ? u"Name=Caf\u00E9 Dictionnaire \u20AC v1.0;Path=/c/zq-rt/system/dd.out\n"
              : u"Name=Cafe Dictionary EUR v1.0;Path=/c/zq-rt/system/dd.out\n";
    // Whole lines are added until 4096 units are reached, so the text overshoots a little: 71
    // lines of 58 units give 4118.
    std::u16string text;
    while (text.size() < 4096) text += line;
    return text;
}

std::string toUtf8(const std::u16string& wide) {
    // The caller owns the array that WideToUtf8 returns. The string is built by reading up to the
    // terminating zero, so a text with a zero unit inside would be cut there.
    std::unique_ptr<char[]> bytes(WideToUtf8(wide.data(), wide.data() + wide.size()));
    return std::string(bytes.get());
}

std::string toLatin1(const std::u16string& wide) {
    std::string out;
    // One byte comes out per unit: U+00E9 becomes the byte 0xE9, while the euro sign U+20AC lies
    // above 0xFF and becomes '?'.
    for (char16_t unit : wide) out += static_cast<char>(unit <= 0xFF ? unit : u'?');
    return out;
}

// Both texts are built on the first call and live until the program ends, so the returned
// reference stays valid. The benchmarks fetch their text before the timed loop, which keeps this
// building out of the measurement.
const std::u16string& wideText(bool mixed) {
    static const std::u16string ascii = makeWide(false);
    static const std::u16string accented = makeWide(true);
    return mixed ? accented : ascii;
}

// Encoded from wideText, so decoding and encoding work on the same characters. In UTF-8 a mixed
// line takes 61 bytes instead of 58, because the accented letter needs two bytes and the euro sign
// three: 4331 bytes against 4118.
const std::string& utf8Text(bool mixed) {
    static const std::string ascii = toUtf8(wideText(false));
    static const std::string accented = toUtf8(wideText(true));
    return mixed ? accented : ascii;
}

const std::string& latin1Text(bool mixed) {
    static const std::string ascii = toLatin1(wideText(false));
    static const std::string accented = toLatin1(wideText(true));
    return mixed ? accented : ascii;
}

// This specialization converts between UTF-16 and UTF-8 whatever the locale is, and the standard
// requires it in every locale, so use_facet on the classic one finds it.
typedef std::codecvt<char16_t, char, std::mbstate_t> Utf16Facet;

const Utf16Facet& utf16Facet() { return std::use_facet<Utf16Facet>(std::locale::classic()); }

// iconv converting a whole buffer; the descriptor is opened once per run.
struct Iconv {
    // iconv_open takes the target encoding first and the source second. It reports failure as
    // (iconv_t)-1, not as null, hence the comparisons in ok and in the destructor.
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
    // Returns the number of bytes written. Both sizes are in bytes, also for UTF-16 buffers. A
    // conversion that stops early shows only as a smaller count.
    size_t run(const void* in, size_t inBytes, void* out, size_t outBytes) const {
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = static_cast<char*>(out);
        const size_t room = outBytes;
        // The call with null buffers puts the descriptor back into its initial state, so that
        // nothing left by the previous iteration carries over into this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv advances both pointers and counts both sizes down, which is why the capacity was
        // kept in room beforehand: what is gone from outBytes is what was written.
        iconv(cd, &src, &inBytes, &dst, &outBytes);
        return room - outBytes;
    }
    iconv_t cd;
};

// The host's UTF-16 name for iconv (our units are in host order).
const char* hostUtf16() {
    // On a little-endian host the low byte of 1 comes first in memory. Naming the byte order
    // matters beyond the order itself: with plain "UTF-16", glibc would put a byte order mark in
    // front of its output.
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1 ? "UTF-16LE" : "UTF-16BE";
}

// Must be called after the timed loop, when the iteration count is final. Callers pass the size of
// the input, so throughput is per byte read: the 4118-unit text counts as 8236 bytes when encoded.
void setBytes(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// --- UTF-8 decoding ---------------------------------------------------------

void Utf8Decode_vks(benchmark::State& state) {
    // range(0) is 0 or 1 and converts to the bool that picks the ASCII or the mixed text.
    const std::string& in = utf8Text(state.range(0));
    for (auto _ : state) {
        // The pointer dies at the end of each pass, so the time covers allocating, converting and
        // freeing the result.
        std::unique_ptr<WCHAR[]> out(Utf8ToWide(in.data(), static_cast<uint32_t>(in.size())));
        benchmark::DoNotOptimize(out.get());
    }
    setBytes(state, in.size());
}

void Utf8Decode_StdCodecvt(benchmark::State& state) {
    const std::string& in = utf8Text(state.range(0));
    const Utf16Facet& facet = utf16Facet();
    for (auto _ : state) {
        // One unit per input byte is always enough: sequences of one to three bytes give one unit,
        // and four bytes give a surrogate pair. Unlike the bare array in the iconv variant, the
        // string is also filled with zeros first.
        std::u16string out(in.size(), u'\0');
        std::mbstate_t mb{};
        const char* from_next;
        char16_t* to_next;
        facet.in(mb, in.data(), in.data() + in.size(), from_next, &out[0], &out[0] + out.size(),
                 to_next);
        // to_next points behind the last unit written, so this trims the surplus: for the mixed
        // text from 4331 units to 4118.
        out.resize(static_cast<size_t>(to_next - out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, in.size());
}

void Utf8Decode_Iconv(benchmark::State& state) {
    const std::string& in = utf8Text(state.range(0));
    const Iconv cv(hostUtf16(), "UTF-8");
    // Returning before the loop is entered reports the benchmark as failed instead of timing calls
    // on an invalid descriptor.
    if (!cv.ok()) return state.SkipWithError("iconv_open failed");
    for (auto _ : state) {
        // The array is left uninitialized. Its last unit is not offered to iconv, whose capacity
        // is given as in.size() * 2 bytes.
        std::unique_ptr<WCHAR[]> out(new WCHAR[in.size() + 1]);
        benchmark::DoNotOptimize(cv.run(in.data(), in.size(), out.get(), in.size() * 2));
    }
    setBytes(state, in.size());
}

// --- UTF-8 encoding ---------------------------------------------------------

void Utf8Encode_vks(benchmark::State& state) {
    const std::u16string& in = wideText(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<char[]> out(WideToUtf8(in.data(), in.data() + in.size()));
        benchmark::DoNotOptimize(out.get());
    }
    setBytes(state, in.size() * 2);
}

void Utf8Encode_StdCodecvt(benchmark::State& state) {
    const std::u16string& in = wideText(state.range(0));
    const Utf16Facet& facet = utf16Facet();
    for (auto _ : state) {
        // Three bytes per unit is the upper bound: a single unit needs at most three, and a
        // surrogate pair takes four bytes for two units. The mixed text reserves 12354 bytes and
        // keeps 4331.
        std::string out(in.size() * 3, '\0');
        std::mbstate_t mb{};
        const char16_t* from_next;
        char* to_next;
        facet.out(mb, in.data(), in.data() + in.size(), from_next, &out[0], &out[0] + out.size(),
                  to_next);
        out.resize(static_cast<size_t>(to_next - out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, in.size() * 2);
}

void Utf8Encode_Iconv(benchmark::State& state) {
    const std::u16string& in = wideText(state.range(0));
    const Iconv cv("UTF-8", hostUtf16());
    if (!cv.ok()) return state.SkipWithError("iconv_open failed");
    for (auto _ : state) {
        // The same bound of three bytes per unit as for the codecvt. The input length is passed in
        // bytes, the output capacity without the extra byte.
        std::unique_ptr<char[]> out(new char[in.size() * 3 + 1]);
        benchmark::DoNotOptimize(cv.run(in.data(), in.size() * 2, out.get(), in.size() * 3));
    }
    setBytes(state, in.size() * 2);
}

// --- Between the widths -----------------------------------------------------

void Widen_vks(benchmark::State& state) {
    const std::string& in = latin1Text(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<WCHAR[]> out(
            osdep::AnsiToWide(in.data(), in.data() + in.size(), osdep::k_DefaultLocale));
        benchmark::DoNotOptimize(out.get());
    }
    setBytes(state, in.size());
}

void Widen_StdLoop(benchmark::State& state) {
    const std::string& in = latin1Text(state.range(0));
    for (auto _ : state) {
        std::u16string out(in.size(), u'\0');
        // The step through unsigned char prevents sign extension: where char is signed, the byte
        // 0xE9 would otherwise become the unit 0xFFE9 instead of 0x00E9.
        std::transform(in.begin(), in.end(), out.begin(),
                       [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, in.size());
}

void Widen_Iconv(benchmark::State& state) {
    const std::string& in = latin1Text(state.range(0));
    // ISO-8859-1 maps each byte to the code point of the same value, so iconv produces the same
    // units as the plain loop.
    const Iconv cv(hostUtf16(), "ISO-8859-1");
    if (!cv.ok()) return state.SkipWithError("iconv_open failed");
    for (auto _ : state) {
        std::unique_ptr<WCHAR[]> out(new WCHAR[in.size() + 1]);
        benchmark::DoNotOptimize(cv.run(in.data(), in.size(), out.get(), in.size() * 2));
    }
    setBytes(state, in.size());
}

// Narrowing input holds only units up to 0xFF, so that iconv converts all.
void Narrow_vks(benchmark::State& state) {
    const std::string& latin1 = latin1Text(state.range(0));
    // The wide input is prepared once, outside the loop, so only the narrowing is timed.
    const WideString in(latin1.data(), static_cast<uint32_t>(latin1.size()));
    for (auto _ : state) {
        std::unique_ptr<char[]> out(
            osdep::WideToAnsi(in.begin(), in.end(), osdep::k_DefaultLocale));
        benchmark::DoNotOptimize(out.get());
    }
    setBytes(state, in.size() * 2);
}

void Narrow_StdLoop(benchmark::State& state) {
    const std::string& latin1 = latin1Text(state.range(0));
    const std::u16string in(latin1.begin(), latin1.end());
    for (auto _ : state) {
        std::string out(in.size(), '\0');
        std::transform(in.begin(), in.end(), out.begin(),
                       [](char16_t u) { return static_cast<char>(u <= 0xFF ? u : u'?'); });
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, in.size() * 2);
}

void Narrow_Iconv(benchmark::State& state) {
    const std::string& latin1 = latin1Text(state.range(0));
    const WideString in(latin1.data(), static_cast<uint32_t>(latin1.size()));
    const Iconv cv("ISO-8859-1", hostUtf16());
    if (!cv.ok()) return state.SkipWithError("iconv_open failed");
    for (auto _ : state) {
        std::unique_ptr<char[]> out(new char[in.size() + 1]);
        // Input size and capacity differ by a factor of two because each two-byte unit narrows to
        // one byte.
        benchmark::DoNotOptimize(cv.run(in.c_str(), in.size() * 2, out.get(), in.size()));
    }
    setBytes(state, in.size() * 2);
}

// --- Appending ----------------------------------------------------------------
// range(0) is the length of each appended piece; the text grows to 4 KB.

template <typename S, typename Char>
void appendPieces(benchmark::State& state) {
    // The piece length must not be zero, or the loop below would not end. It should also divide
    // 4096, since setBytes reports exactly that many units: pieces of 4, 32 and 256 take 1024, 128
    // and 16 appends.
    const size_t piece = static_cast<size_t>(state.range(0));
    const std::basic_string<Char> chunk(piece, Char('k'));
    for (auto _ : state) {
        // Each pass starts from an empty string with nothing reserved, so the cost of growing the
        // buffer is part of the result.
        S s;
        for (size_t n = 0; n < 4096; n += piece)
            s.append(chunk.data(), static_cast<uint32_t>(piece));
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, 4096 * sizeof(Char));
}

void AppendWide_vks(benchmark::State& state) { appendPieces<WideString, char16_t>(state); }
void AppendWide_StdU16string(benchmark::State& state) {
    appendPieces<std::u16string, char16_t>(state);
}
void AppendNarrow_vks(benchmark::State& state) { appendPieces<NarrowString, char>(state); }
void AppendNarrow_StdString(benchmark::State& state) { appendPieces<std::string, char>(state); }

template <typename S, typename Char>
void pushBackUnits(benchmark::State& state) {
    for (auto _ : state) {
        S s;
        // The low four bits of the index cycle through 'a' to 'p', so index 17 appends 'b'.
        for (int i = 0; i < 4096; ++i) s.push_back(Char('a' + (i & 15)));
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, 4096 * sizeof(Char));
}

void PushBackWide_vks(benchmark::State& state) { pushBackUnits<WideString, char16_t>(state); }
void PushBackWide_StdU16string(benchmark::State& state) {
    pushBackUnits<std::u16string, char16_t>(state);
}

// Building a short key, the way registration entries are put together.
template <typename S, typename Char>
void buildKey(benchmark::State& state) {
    // The texts are spelled out as characters because a string literal cannot take its width from
    // the template parameter. The closing 0 is needed, as the constructor and += receive only a
    // pointer.
    const Char section[] = {'Z', 'U', 'L', 'C', 'o', 'm', 'p', 'o', 'n', 'e', 'n', 't', 's', 0};
    const Char name[] = {'D', 'a', 't', 'a', 'D', 'i', 'c', 't', 0};
    for (auto _ : state) {
        // Three steps are timed: construction from 13 characters, one single character, then 8
        // more, giving a key of 22.
        S s(section);
        s += Char('\\');
        s += name;
        benchmark::DoNotOptimize(s.data());
    }
}

void BuildKeyWide_vks(benchmark::State& state) { buildKey<WideString, char16_t>(state); }
void BuildKeyWide_StdU16string(benchmark::State& state) {
    buildKey<std::u16string, char16_t>(state);
}

// --- Assigning and comparing --------------------------------------------------

template <typename S>
void assignAlternating(benchmark::State& state) {
    const S a(64, u'a');
    const S b(40, u'b');
    // The target outlives the loop, so a string class that keeps its storage needs to allocate
    // only in the first pass; afterwards 64 and 40 units alternate in the same buffer.
    S s;
    for (auto _ : state) {
        s = a;
        s = b;
        benchmark::DoNotOptimize(s.data());
    }
}

void AssignWide_vks(benchmark::State& state) { assignAlternating<WideString>(state); }
void AssignWide_StdU16string(benchmark::State& state) { assignAlternating<std::u16string>(state); }

// The floor of an assignment: the same units copied with memcpy into a
// buffer that is already large enough.
void AssignWide_floor_memcpy(benchmark::State& state) {
    const std::u16string a(64, u'a');
    const std::u16string b(40, u'b');
    // Room for the longer text of 64 units and its terminator; the copies below include the
    // terminator as well, 65 and 41 units.
    char16_t target[65];
    for (auto _ : state) {
        memcpy(target, a.data(), (a.size() + 1) * sizeof(char16_t));
        // Without this barrier between the copies, the compiler could drop the part of the first
        // one that the second overwrites.
        benchmark::DoNotOptimize(target);
        memcpy(target, b.data(), (b.size() + 1) * sizeof(char16_t));
        benchmark::DoNotOptimize(target);
    }
}

void CompareNoCaseNarrow_vks(benchmark::State& state) {
    // The two paths differ only in case, so no comparison can stop early and all 46 characters are
    // folded.
    const NarrowString a("/c/zq-rt/system/Dictionaries/Configuration.out");
    const NarrowString b("/C/ZQ-RT/SYSTEM/dictionaries/configuration.OUT");
    for (auto _ : state) benchmark::DoNotOptimize(a.compareNoCase(b));
}

void CompareNoCaseNarrow_Strcasecmp(benchmark::State& state) {
    const std::string a("/c/zq-rt/system/Dictionaries/Configuration.out");
    const std::string b("/C/ZQ-RT/SYSTEM/dictionaries/configuration.OUT");
    for (auto _ : state) benchmark::DoNotOptimize(strcasecmp(a.c_str(), b.c_str()));
}

void CompareNoCaseWide_vks(benchmark::State& state) {
    const WideString a(u"/c/zq-rt/system/Dictionaries/Configuration.out");
    const WideString b(u"/C/ZQ-RT/SYSTEM/dictionaries/configuration.OUT");
    for (auto _ : state) benchmark::DoNotOptimize(a.compareNoCase(b));
}

// The standard library has no case-insensitive compare of 16-bit text; this
// is the usual hand-rolled one with std::toupper of the classic locale.
void CompareNoCaseWide_StdToupper(benchmark::State& state) {
    const std::u16string a(u"/c/zq-rt/system/Dictionaries/Configuration.out");
    const std::u16string b(u"/C/ZQ-RT/SYSTEM/dictionaries/configuration.OUT");
    const std::ctype<char>& ctype = std::use_facet<std::ctype<char>>(std::locale::classic());
    auto fold = [&ctype](char16_t u) {
        // Units from 0x80 up are returned unchanged, as the cast to char would lose their high
        // byte: U+0141 would turn into 'A'.
        return u < 0x80 ? static_cast<char16_t>(ctype.toupper(static_cast<char>(u))) : u;
    };
    for (auto _ : state) {
        int result = 0;
        const size_t n = std::min(a.size(), b.size());
        // The units are promoted to int before subtracting, so the result can be negative, and the
        // loop stops at the first difference.
        for (size_t i = 0; i < n && result == 0; ++i) result = fold(a[i]) - fold(b[i]);
        // With an equal common part the shorter text sorts first; equal lengths leave 0.
        if (result == 0) result = static_cast<int>(a.size()) - static_cast<int>(b.size());
        benchmark::DoNotOptimize(result);
    }
}

}  // namespace

// Registers a benchmark twice, as mixed:0 and mixed:1. Functions registered through it must read
// range(0) as that flag.
#define VKS_TEXT_BENCHMARK(name) BENCHMARK(name)->ArgName("mixed")->Arg(0)->Arg(1)

VKS_TEXT_BENCHMARK(Utf8Decode_vks);
VKS_TEXT_BENCHMARK(Utf8Decode_StdCodecvt);
VKS_TEXT_BENCHMARK(Utf8Decode_Iconv);
VKS_TEXT_BENCHMARK(Utf8Encode_vks);
VKS_TEXT_BENCHMARK(Utf8Encode_StdCodecvt);
VKS_TEXT_BENCHMARK(Utf8Encode_Iconv);
VKS_TEXT_BENCHMARK(Widen_vks);
VKS_TEXT_BENCHMARK(Widen_StdLoop);
VKS_TEXT_BENCHMARK(Widen_Iconv);
VKS_TEXT_BENCHMARK(Narrow_vks);
VKS_TEXT_BENCHMARK(Narrow_StdLoop);
VKS_TEXT_BENCHMARK(Narrow_Iconv);

// In the append benchmarks the argument is a length, not a flag, and each value divides 4096.
BENCHMARK(AppendWide_vks)->ArgName("piece")->Arg(4)->Arg(32)->Arg(256);
BENCHMARK(AppendWide_StdU16string)->ArgName("piece")->Arg(4)->Arg(32)->Arg(256);
BENCHMARK(AppendNarrow_vks)->ArgName("piece")->Arg(4)->Arg(32)->Arg(256);
BENCHMARK(AppendNarrow_StdString)->ArgName("piece")->Arg(4)->Arg(32)->Arg(256);
BENCHMARK(PushBackWide_vks);
BENCHMARK(PushBackWide_StdU16string);
BENCHMARK(BuildKeyWide_vks);
BENCHMARK(BuildKeyWide_StdU16string);
BENCHMARK(AssignWide_vks);
BENCHMARK(AssignWide_StdU16string);
BENCHMARK(AssignWide_floor_memcpy)->Name("AssignWide_floor memcpy");
BENCHMARK(CompareNoCaseNarrow_vks);
BENCHMARK(CompareNoCaseNarrow_Strcasecmp);
BENCHMARK(CompareNoCaseWide_vks);
BENCHMARK(CompareNoCaseWide_StdToupper);

BENCHMARK_MAIN();
