// The outputs of one settings call, gathered before any reaches the caller.
//
// A call hands out either everything it produced or nothing: when the heap
// runs out half way, or a file cannot be loaded after some values were read,
// the texts made so far go back to the heap and the caller's variables keep
// what they held.  An output whose pointer is null is not produced at all.
#ifndef VKSUTILS_SETTINGS_SETTINGS_OUTPUTS_H
#define VKSUTILS_SETTINGS_SETTINGS_OUTPUTS_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

class SettingsOutputs {
public:
    SettingsOutputs() = default;
    // Frees every text that was not handed over.
    ~SettingsOutputs();
    SettingsOutputs(const SettingsOutputs&) = delete;
    SettingsOutputs& operator=(const SettingsOutputs&) = delete;

    // Widens the narrow text into a new text of the module heap, for the
    // caller's variable at target.  Nothing when target is null; an
    // exhausted heap is remembered (outOfMemory).
    void addText(WCHAR** target, const char* narrow);
    void addNumber(int32_t* target, int32_t value);

    bool outOfMemory() const { return m_outOfMemory; }

    // Stores every output in its variable; afterwards the caller owns the
    // texts.
    void handOver();

private:
    static constexpr uint32_t k_Capacity = 12;

    struct PendingText {
        WCHAR** target;
        WCHAR* text;
    };
    struct PendingNumber {
        int32_t* target;
        int32_t value;
    };

    PendingText m_texts[k_Capacity] = {};
    uint32_t m_textCount = 0;
    PendingNumber m_numbers[k_Capacity] = {};
    uint32_t m_numberCount = 0;
    bool m_outOfMemory = false;
};

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_OUTPUTS_H
