// convert i32|u32|f64|bool|type TEXT: the module's own reading of a text, as
// the store reads values from files and connection strings.  The parsers
// never fail: a text they do not recognise gives their fall-back value, and
// the tool shows what that is.

#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "vkstool/failure.h"
#include "vkstool/module/wide_text.h"
#include "vkstool/tool.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

// Takes the text a module call returned and hands it to takeText. A null pointer is treated as a
// failed allocation and thrown as E_OUTOFMEMORY under the name of the call, so takeText is not
// reached with null.
std::string ownedText(WCHAR* text, const char* call) {
    if (text == nullptr) throw ModuleFailure(call, E_OUTOFMEMORY);
    return takeText(text);
}

// The module's text of a converted value, and the value for JSON.
void report(Tool& tool, const std::string& type, const std::string& input, const Json& value,
            const std::string& text) {
    // The plain answer is the text alone, while the JSON also carries the input and the typed
    // value. A script can therefore tell a fall-back from a real reading by comparing "input" with
    // "text".
    Answer answer;
    answer.json = Json{{"type", type}, {"input", input}, {"value", value}, {"text", text}};
    tool.answer(answer.line(text));
}

// The text is made from the number and not from the input, so it shows what the module understood
// and drops whatever it ignored.
void convertI32(Tool& tool, const std::string& input) {
    const std::u16string wide = widen(input);
    const int32_t value = vksI32FromString(wide.c_str());
    report(tool, "i32", input, value, ownedText(vksI32ToString(value), "vksI32ToString"));
}

// The value stays unsigned all the way into the JSON. By the command's own description a minus
// sign wraps, so "-1" is answered as 4294967295 and not as a negative number.
void convertU32(Tool& tool, const std::string& input) {
    const std::u16string wide = widen(input);
    const uint32_t value = vksU32FromString(wide.c_str());
    report(tool, "u32", input, value, ownedText(vksU32ToString(value), "vksU32ToString"));
}

// The text has 15 significant digits, while the JSON value is built from the double itself, so the
// two may differ in their last digits.
void convertF64(Tool& tool, const std::string& input) {
    const std::u16string wide = widen(input);
    const double value = vksF64FromString(wide.c_str());
    // JSON has no infinities and no NaN; the text says what they were.
    const Json number = std::isfinite(value) ? Json(value) : Json(nullptr);
    report(tool, "f64", input, number, ownedText(vksF64ToString(value), "vksF64ToString"));
}

// The module's boolean is an int32_t. Comparing it with 0 makes the JSON value true or false,
// where passing it on unchanged would give a number.
void convertBool(Tool& tool, const std::string& input) {
    const std::u16string wide = widen(input);
    const int32_t value = vksBoolFromString(wide.c_str());
    report(tool, "bool", input, value != 0, narrow(vksBoolToString(value)));
}

// Does not go through report, because one attribute type has many texts. A single table, names,
// feeds both the printed fields and the JSON, so a row added there appears in both.
void convertType(Tool& tool, const std::string& input) {
    const std::u16string wide = widen(input);
    const vksAttributeType type = vksAttributeTypeFromString(wide.c_str());
    // The label is for the printed list and may hold spaces; the key is the JSON member for the
    // same text.
    struct Name {
        const char* label;
        const char* key;
        std::string text;
    };
    // The two data type codes are padded to at least four hexadecimal digits: 30 would be shown as
    // 0x001E.
    const Name names[] = {
        {"code", "code", std::to_string(type)},
        {"name", "name", narrow(vksAttributeTypeToString(type))},
        {"enumerator", "enumerator", narrow(vksAttributeTypeToString2(type))},
        {"vks type", "vks_type", narrow(vksAttributeTypeToVksTypeString(type))},
        {"neo type", "neo_type", narrow(vksAttributeTypeToNeoTypeString(type))},
        {"neo data type", "neo_data_type", narrow(vksAttributeTypeToNeoDataTypeString(type))},
        {"neo type name", "neo_type_name", narrow(vksAttributeTypeToNeoTypeName(type))},
        {"internal data type", "internal_data_type",
         fmt::format("0x{:04X}", vksAttributeTypeToInternalNeoDataType(type))},
        {"external data type", "external_data_type",
         fmt::format("0x{:04X}", vksAttributeTypeToExternalNeoDataType(type))},
    };
    std::vector<Field> fields;
    for (const Name& name : names) fields.emplace_back(name.label, name.text);
    Answer answer;
    // Here "type" names the conversion, as it does in report; the attribute type that was read is
    // the number in "value".
    answer.json = Json{{"type", "type"}, {"input", input}, {"value", static_cast<uint32_t>(type)}};
    for (const Name& name : names) {
        // The code is already in the JSON as the number "value", so its text row is left to the
        // printed fields.
        if (std::string(name.key) != "code") answer.json[name.key] = name.text;
    }
    tool.answer(answer.fields(fields));
}

void addConversion(CLI::App& group, const std::string& name, const std::string& description,
                   void (*convert)(Tool&, const std::string&)) {
    // The parser fills this string after addConversion has returned. The callback holds a shared
    // pointer to it, which keeps the string alive until the command runs and lets it see the
    // parsed text.
    auto input = std::make_shared<std::string>();
    CLI::App* command = addCommand(group, name, description,
                                   [input, convert](Tool& tool) { convert(tool, *input); });
    command->add_option("TEXT", *input, "the text to read")->required();
}

}  // namespace

void addConvertCommands(CLI::App& app) {
    CLI::App* convert = addGroup(app, "convert",
                                 "read a text as the module reads values: numbers, booleans,\n"
                                 "attribute types (text it does not know gives the fall-back)");
    // As an example of the limit, 3000000000 is above the signed range and reads as 2147483647.
    addConversion(*convert, "i32", "a signed 32-bit number (decimal; out of range gives the limit)",
                  convertI32);
    addConversion(*convert, "u32", "an unsigned 32-bit number (decimal; a minus sign wraps)",
                  convertU32);
    addConversion(*convert, "f64", "a double (15 significant digits back)", convertF64);
    addConversion(*convert, "bool",
                  "a boolean: true, t, yes, y in any case are True, all else False", convertBool);
    addConversion(
        *convert, "type",
        "an attribute type by its name (i32, string, ref, guid array, ...),\nwith all its names",
        convertType);
}

}  // namespace vkstool
