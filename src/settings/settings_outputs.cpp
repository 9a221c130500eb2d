#include "settings/settings_outputs.h"

#include <string.h>

#include "frame/wide_result.h"
#include "vksutils/vksutils.h"

namespace zq {
namespace vyn {
namespace settings {

SettingsOutputs::~SettingsOutputs() {
    for (uint32_t i = 0; i < m_textCount; ++i) vksFree(m_texts[i].text);
}

void SettingsOutputs::addText(WCHAR** target, const char* narrow) {
    if (target == nullptr) return;
    // Every call names fewer outputs than there is room for; one more would
    // be a fault of the caller inside the module, and is refused as such.
    if (m_textCount == k_Capacity) {
        m_outOfMemory = true;
        return;
    }
    WCHAR* text = newWideText(narrow, strlen(narrow));
    if (text == nullptr) {
        m_outOfMemory = true;
        return;
    }
    m_texts[m_textCount++] = PendingText{target, text};
}

void SettingsOutputs::addNumber(int32_t* target, int32_t value) {
    if (target == nullptr) return;
    if (m_numberCount == k_Capacity) {
        m_outOfMemory = true;
        return;
    }
    m_numbers[m_numberCount++] = PendingNumber{target, value};
}

void SettingsOutputs::handOver() {
    for (uint32_t i = 0; i < m_textCount; ++i) *m_texts[i].target = m_texts[i].text;
    for (uint32_t i = 0; i < m_numberCount; ++i) *m_numbers[i].target = m_numbers[i].value;
    m_textCount = 0;
    m_numberCount = 0;
}

}  // namespace settings
}  // namespace vyn
}  // namespace zq
