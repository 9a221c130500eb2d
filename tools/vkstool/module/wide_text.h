// Text across the module boundary.  The module keeps every byte of a file's
// narrow text as one 16-bit unit and narrows a unit back to one byte (a unit
// above 0xFF becomes "?"); the tool converts by the same rule, so a name is
// passed to the module exactly as a product file holds it, whatever its
// encoding.  Text the module hands out is owned through ModuleText, which
// gives it back with vksFree.
#ifndef VKSTOOL_WIDE_TEXT_H
#define VKSTOOL_WIDE_TEXT_H

#include <memory>
#include <string>

#include "vksutils/vksutils.h"

namespace vkstool {

// Each byte becomes one unit.
std::u16string widen(const std::string& text);

// Each unit becomes one byte, "?" for a unit above 0xFF; a null pointer
// gives the empty text.
std::string narrow(const WCHAR* text);
inline std::string narrow(const std::u16string& text) { return narrow(text.c_str()); }

struct ModuleFree {
    void operator()(void* block) const { vksFree(block); }
};

// A block of the module heap, released with vksFree.
template <typename T>
using ModuleBlock = std::unique_ptr<T, ModuleFree>;
using ModuleText = ModuleBlock<WCHAR>;

// Takes a wide text the module allocated and answers it narrowed, releasing
// it; a null pointer gives the empty text.
std::string takeText(WCHAR* text);

}  // namespace vkstool

#endif  // VKSTOOL_WIDE_TEXT_H
