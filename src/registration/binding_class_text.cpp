#include "registration/binding_class_text.h"

#include <stdio.h>
#include <string.h>

#include "foundation/c_numbers.h"
#include "foundation/guid_text.h"
#include "registration/identifier_text.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace {

// One field of the text: [begin, end), where end is the position of the ":"
// that closes it or the end of the text.
struct Field {
    uint32_t begin;
    uint32_t end;
};

// The field that starts at position; position must lie within the text.
Field fieldAt(const char* text, uint32_t length, uint32_t position) {
    const void* colon = memchr(text + position, ':', length - position);
    const uint32_t end = colon ? static_cast<uint32_t>(static_cast<const char*>(colon) - text)
                               : length;
    return Field{position, end};
}

// The position after a field: behind the ":" that closed it, or the end.
uint32_t after(const Field& field, uint32_t length) {
    return field.end < length ? field.end + 1 : length;
}

// An identifier or class: GUID text, braced or not.
GUID guidOfField(const char* text, const Field& field) {
    return identifierFromText(text + field.begin, field.end - field.begin);
}

// The count field, read as strtol reads the text from its start: leading
// white space, a sign and digits, none of which is ":", so the number never
// runs into the next field.
uint32_t countOfField(const char* text, const Field& field) {
    const int32_t count = zq::vyn::strtol32(text + field.begin);
    return count < 0 ? 0 : static_cast<uint32_t>(count);
}

void appendGuid(zq::vyn::NarrowString& out, const GUID& guid) {
    char buffer[zq::vyn::k_GuidTextLength + 1];
    zq::vyn::formatGuidText(guid, buffer);
    out.append(buffer, zq::vyn::k_GuidTextLength);
}

}  // namespace

void readBindingClassGroups(const char* text, uint32_t length, BindingClassGroupSink& sink) {
    uint32_t position = 0;
    while (position < length) {
        const Field identifierField = fieldAt(text, length, position);
        if (identifierField.end + 1 >= length) return;  // no ":" or it ends the text
        sink.beginGroup(guidOfField(text, identifierField));

        const Field countField = fieldAt(text, length, after(identifierField, length));
        const uint32_t wanted = countOfField(text, countField);
        position = after(countField, length);

        bool ended = false;
        for (uint32_t i = 0; i < wanted; ++i) {
            if (position >= length) {
                ended = true;
                break;
            }
            const Field classField = fieldAt(text, length, position);
            sink.addClass(guidOfField(text, classField));
            position = after(classField, length);
        }
        sink.endGroup();
        if (ended) return;
    }
}

void parseBindingClasses(const char* text, BindingClassTable& table) {
    if (text == nullptr) return;
    // Each group's list is stored whole when the group ends, replacing the
    // list of an earlier group of the same identifier.
    class TableSink : public BindingClassGroupSink {
    public:
        explicit TableSink(BindingClassTable& table) : m_table(table) {}
        void beginGroup(const GUID& identifier) override {
            m_identifier = identifier;
            m_classes = BindingClassList();
        }
        void addClass(const GUID& bindingClass) override { m_classes.push_back(bindingClass); }
        void endGroup() override { m_table[m_identifier] = m_classes; }

    private:
        BindingClassTable& m_table;
        GUID m_identifier{};
        BindingClassList m_classes;
    } sink(table);
    readBindingClassGroups(text, static_cast<uint32_t>(strlen(text)), sink);
}

zq::vyn::NarrowString bindingClassGroupText(const GUID& identifier, const GUID* classes,
                                            uint32_t count) {
    zq::vyn::NarrowString text;
    appendGuid(text, identifier);
    char countText[16];
    snprintf(countText, sizeof countText, ":%d", static_cast<int>(count));
    text.append(countText);
    for (uint32_t i = 0; i < count; ++i) {
        text += ':';
        appendGuid(text, classes[i]);
    }
    return text;
}

zq::vyn::NarrowString bindingClassGroupText(const GUID& identifier,
                                            const BindingClassList& classes) {
    return bindingClassGroupText(identifier, classes.begin(),
                                 static_cast<uint32_t>(classes.size()));
}

bool collectBindingClasses(const ComponentFileIndex& files, const char* componentFile,
                           BindingClassTable& table) {
    // Parsed where it was collected, without a copy of the text.
    CollectedText collected(k_BindingClassesTextLimit);
    files.collect(k_BindingClassGroupSeparator, componentFile, k_BindingClassesKey, collected);
    if (collected.empty()) return false;
    parseBindingClasses(collected.text().c_str(), table);
    return true;
}

}  // namespace vks_registration
