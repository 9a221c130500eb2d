// Which component names the registration file can hold, and why the others
// are refused.

#include <gtest/gtest.h>

#include <string>

#include "registration/component_name_rule.h"

namespace {

using vks_registration::ComponentNameFault;
using vks_registration::componentNameFault;

// A name and the one fault expected for it, None if the name can be registered. The name may be
// null, which the rule must treat like an empty one, so anything that handles a row has to allow
// for it.
struct NameCase {
    const char* name;
    ComponentNameFault fault;
};

// GoogleTest finds this by argument lookup when it prints a parameter. The null check is needed
// because streaming a null character pointer is undefined.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << '"' << (c.name != nullptr ? c.name : "<null>") << '"';
}

class ComponentNameRule : public testing::TestWithParam<NameCase> {};

// A name can break several rules, and the row then holds the fault that wins. " Line0002" has both
// a leading blank and a numbered ending, and the blank is what gets reported.
TEST_P(ComponentNameRule, GivesTheFirstFaultOfTheName) {
    EXPECT_EQ(componentNameFault(GetParam().name), GetParam().fault);
    // The yes or no answer must agree with the detailed one on each row, so the two functions
    // cannot drift apart unnoticed.
    EXPECT_EQ(vks_registration::isRegistrableComponentName(GetParam().name),
              GetParam().fault == ComponentNameFault::None);
}

// Neighbouring rows mark the limits of each rule. "Pump Line1" is refused while "PumpLine1" and
// "Pump Line1a" pass: a numbered piece needs the blank before "Line" and digits up to the end.
// Marks such as ; # and [ count only in front, so "a;b#c[d" passes. Section names are compared
// whole and without case: "zulcomponents" is refused, "ZULComponents2" is not. Order shows too:
// "a\n" is a line break rather than outer white space, and "[b]" a leading mark although it also
// holds a reserved bracket.
INSTANTIATE_TEST_SUITE_P(
    Names, ComponentNameRule,
    testing::Values(NameCase{"vksdd", ComponentNameFault::None},
                    NameCase{"Drive Resource Expert", ComponentNameFault::None},
                    NameCase{"AssemblyLine_HMI", ComponentNameFault::None},
                    NameCase{"Pump Line", ComponentNameFault::None},
                    NameCase{"Pump Line1a", ComponentNameFault::None},
                    NameCase{"PumpLine1", ComponentNameFault::None},
                    NameCase{"a;b#c[d", ComponentNameFault::None},
                    NameCase{"tab\tinside", ComponentNameFault::None},
                    NameCase{"ZULComponents2", ComponentNameFault::None},
                    NameCase{"Registrations", ComponentNameFault::None},
                    NameCase{"\xC3\xA9tiquette", ComponentNameFault::None},
                    NameCase{"", ComponentNameFault::Empty},
                    NameCase{nullptr, ComponentNameFault::Empty},
                    NameCase{"a\n[b]", ComponentNameFault::LineBreak},
                    NameCase{"a\rb", ComponentNameFault::LineBreak},
                    NameCase{"a\n", ComponentNameFault::LineBreak},
                    NameCase{" a", ComponentNameFault::OuterWhiteSpace},
                    NameCase{"a ", ComponentNameFault::OuterWhiteSpace},
                    NameCase{"\ta", ComponentNameFault::OuterWhiteSpace},
                    NameCase{"a\f", ComponentNameFault::OuterWhiteSpace},
                    NameCase{"[b]", ComponentNameFault::LeadingMark},
                    NameCase{";comment", ComponentNameFault::LeadingMark},
                    NameCase{"#x", ComponentNameFault::LeadingMark},
                    NameCase{"a=b", ComponentNameFault::ReservedCharacter},
                    NameCase{"a]", ComponentNameFault::ReservedCharacter},
                    NameCase{"Pump Line1", ComponentNameFault::NumberedPiece},
                    NameCase{"Press Line0001", ComponentNameFault::NumberedPiece},
                    NameCase{" Line0002", ComponentNameFault::OuterWhiteSpace},
                    NameCase{"x Line99999999999", ComponentNameFault::NumberedPiece},
                    NameCase{"a Line1 Line2", ComponentNameFault::NumberedPiece},
                    NameCase{"ZUL", ComponentNameFault::SectionOfTheFile},
                    NameCase{"zulcomponents", ComponentNameFault::SectionOfTheFile},
                    NameCase{"Registration", ComponentNameFault::SectionOfTheFile},
                    NameCase{"REGISTRATION", ComponentNameFault::SectionOfTheFile},
                    NameCase{"VKRContentsSection", ComponentNameFault::SectionOfTheFile},
                    NameCase{"registrationdigest", ComponentNameFault::SectionOfTheFile}));

}  // namespace
