#include "answer.h"

namespace vkstool {

Answer& Answer::line(const std::string& text) {
    m_text.push_back({TextBlock::Kind::Line, text, {}, {}, {}});
    return *this;
}

Answer& Answer::table(const Row& headers, const std::vector<Row>& rows, const std::string& empty) {
    m_text.push_back({TextBlock::Kind::Table, empty, headers, rows, {}});
    return *this;
}

Answer& Answer::fields(const std::vector<Field>& fields) {
    m_text.push_back({TextBlock::Kind::Fields, "", {}, {}, fields});
    return *this;
}

Answer& Answer::raw(const std::string& bytes) {
    m_text.push_back({TextBlock::Kind::Raw, bytes, {}, {}, {}});
    return *this;
}

Answer& Answer::note(const std::string& text) {
    m_notes.push_back(text);
    return *this;
}

}  // namespace vkstool
