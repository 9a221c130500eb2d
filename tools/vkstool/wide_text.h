// Text across the module boundary: the module speaks 16-bit code units, the
// command line and the tool's output are UTF-8.  Text the module hands out is
// owned through ModuleText, which gives it back with vksFree.
#ifndef VKSTOOL_WIDE_TEXT_H
#define VKSTOOL_WIDE_TEXT_H

#include <memory>
#include <string>

#include "vksutils/vksutils.h"

namespace vkstool {

// UTF-8 to UTF-16; a byte that does not begin a well-formed sequence stands
// for itself (so Latin-1 text from a file survives).
std::u16string widen(const std::string& text);

// UTF-16 to UTF-8; a null pointer gives the empty text, a lone surrogate
// becomes U+FFFD.
std::string narrow(const WCHAR* text);
inline std::string narrow(const std::u16string& text) { return narrow(text.c_str()); }

struct ModuleFree {
    void operator()(void* block) const { vksFree(block); }
};

// A block of the module heap, released with vksFree.
template <typename T>
using ModuleBlock = std::unique_ptr<T, ModuleFree>;
using ModuleText = ModuleBlock<WCHAR>;

// Takes a wide text the module allocated and answers it as UTF-8, releasing
// it; a null pointer gives the empty text.
std::string takeText(WCHAR* text);

}  // namespace vkstool

#endif  // VKSTOOL_WIDE_TEXT_H
