// diff LEFT RIGHT: how two controllers' stores differ, each as its next
// start would build it.  Each root is looked at by a child process of its
// own (the module takes one root per process), which writes nothing; this
// process compares their answers: products, components and their
// identifiers, kinds, files and schema versions, the dictionaries' file
// digests, the registration file's schema version and the settings.

#include <memory>
#include <set>

#include "vkstool/failure.h"
#include "vkstool/fleet/fleet.h"
#include "vkstool/fleet/root_children.h"
#include "vkstool/fleet/root_state.h"

namespace vkstool {

namespace {

// One row of the answer, used for both the table and the JSON. A component that exists on one side
// has its kind in that side's value and null in the other.
struct Difference {
    std::string what;  // product, component, kind, identifier, file, schema, digest, setting
    std::string name;
    Json left;  // null where the left root has none
    Json right;
};

// Strings are shown without the quotes dump would add; other values appear as JSON text, so the
// number 3 becomes "3". The "-" is for the table alone: the JSON answer keeps the null.
std::string cell(const Json& value) {
    if (value.is_null()) return "-";
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// An absent key reads as null, so it compares equal to a key that holds null. Looking it up with
// find matters because operator[] on a const object requires the key to exist.
Json member(const Json& object, const std::string& key) {
    const auto found = object.find(key);
    return found == object.end() ? Json(nullptr) : *found;
}

// The union of both sides' keys, so that names found on one side alone are compared too. The set
// drops duplicates and sorts, which gives the rows a stable order.
std::set<std::string> keysOf(const Json& left, const Json& right) {
    std::set<std::string> keys;
    // Pointers are used because a braced list of Json values would copy both objects.
    for (const Json* side : {&left, &right}) {
        for (const auto& item : side->items()) keys.insert(item.key());
    }
    return keys;
}

// Each key whose value differs, as one row.
void compareValues(const char* what, const Json& left, const Json& right,
                   std::vector<Difference>& found) {
    // With left {A:1, B:2} and right {B:3, C:4} this gives three rows: A with 1 and null, B with 2
    // and 3, C with null and 4. Values are compared whole, so a nested one that differs anywhere
    // gives one row.
    for (const std::string& key : keysOf(left, right)) {
        const Json a = member(left, key);
        const Json b = member(right, key);
        if (a != b) found.push_back({what, key, a, b});
    }
}

void compareComponents(const Json& left, const Json& right, std::vector<Difference>& found) {
    // The first name is the member in the component's JSON, the second the word shown in the WHAT
    // column.
    static const std::pair<const char*, const char*> k_Fields[] = {{"kind", "kind"},
                                                                   {"identifier", "identifier"},
                                                                   {"file", "file"},
                                                                   {"schema_version", "schema"}};
    for (const std::string& name : keysOf(left, right)) {
        const Json a = member(left, name);
        const Json b = member(right, name);
        // A component missing on one side gets a single row showing the other side's kind. Going
        // on to the fields would add a further row for each field it has.
        if (a.is_null() || b.is_null()) {
            found.push_back(
                {"component", name, a.is_null() ? a : a["kind"], b.is_null() ? b : b["kind"]});
            continue;
        }
        for (const auto& [field, what] : k_Fields) {
            if (member(a, field) != member(b, field))
                found.push_back({what, name, member(a, field), member(b, field)});
        }
    }
}

// Walking the left side is enough, since a digest counts here when both sides have one.
void compareDigests(const Json& left, const Json& right, std::vector<Difference>& found) {
    // A dictionary on one side only is a component row already.
    for (const auto& item : left.items()) {
        const Json other = member(right, item.key());
        if (!other.is_null() && other != item.value())
            found.push_back({"digest", item.key(), item.value(), other});
    }
}

// The order of these calls is the order of the rows. The members are read with operator[] on const
// objects, so each state must contain all five: products, store_schema_version, components,
// digests and settings.
std::vector<Difference> differences(const Json& left, const Json& right) {
    std::vector<Difference> found;
    compareValues("product", left["products"], right["products"], found);
    if (left["store_schema_version"] != right["store_schema_version"])
        found.push_back(
            {"schema", "vks.vkr", left["store_schema_version"], right["store_schema_version"]});
    compareComponents(left["components"], right["components"], found);
    compareDigests(left["digests"], right["digests"], found);
    compareValues("setting", left["settings"], right["settings"], found);
    return found;
}

// Each root's state, from a child of its own.
std::vector<Json> statesOf(const std::vector<std::string>& roots) {
    // This action runs in the child. What comes back to this process is the JSON text it printed,
    // not the Json object.
    const Action look = [](Tool& tool) {
        Answer answer;
        answer.json = rootState(tool);
        tool.answer(answer);
    };
    const std::vector<RootRun> runs = runPerRoot(
        roots, [&look](const std::string& root) { return answerInJson(root, "diff", look); }, 2);
    std::vector<Json> states;
    // Diagnostics of all roots are passed on before any result is judged, because the loop below
    // throws at the first bad one and would otherwise hide what the other root reported.
    for (const RootRun& run : runs) forwardDiagnostics(run);
    for (const RootRun& run : runs) {
        // With exceptions turned off, text that does not parse gives a discarded value. That is
        // not an object, so the check below catches it together with crashes and failing exit
        // statuses.
        Json state = Json::parse(run.out, nullptr, false);
        if (run.crashed() || run.status != k_ExitSuccess || !state.is_object()) {
            const std::string why = run.crashed()
                                        ? "its look ended by signal " + std::to_string(run.signal)
                                        : lastDiagnostic(run);
            const std::string text = "error: the root " + run.root + " could not be looked at" +
                                     (why.empty() ? std::string() : ": " + why);
            // A child's usage error stays a usage error here, so the kind of failure survives the
            // step between processes.
            if (run.status == k_ExitUsage) throw UsageError(text);
            throw ToolFailure(text);
        }
        states.push_back(std::move(state));
    }
    return states;
}

int runDiff(const std::vector<std::string>& roots, Output& out) {
    const std::vector<Json> states = statesOf(roots);
    // The states are in the order of the roots, so index 0 is LEFT and index 1 is RIGHT. Both
    // exist: the option takes exactly two values, and statesOf throws if a root gives no state.
    const std::vector<Difference> found = differences(states[0], states[1]);
    Json list = Json::array();
    std::vector<Row> rows;
    for (const Difference& difference : found) {
        list.push_back(Json{{"what", difference.what},
                            {"name", difference.name},
                            {"left", difference.left},
                            {"right", difference.right}});
        rows.push_back(
            {difference.what, difference.name, cell(difference.left), cell(difference.right)});
    }
    Answer answer;
    answer.json = Json{
        {"left", roots[0]}, {"right", roots[1]}, {"same", found.empty()}, {"differences", list}};
    answer.table({"WHAT", "NAME", "LEFT", "RIGHT"}, rows, "the two roots agree");
    out.render(answer);
    return k_ExitSuccess;
}

}  // namespace

void addDiffCommand(CLI::App& app) {
    auto roots = std::make_shared<std::vector<std::string>>();
    CLI::App* diff = addRootlessCommand(
        app, "diff",
        "how two boards' stores differ, each as its next start would build it (merged in\n"
        "memory; nothing is written): products, components with their kinds,\n"
        "identifiers, files and schema versions, dictionaries' MD5 digests, the\n"
        "registration file's schema version and the settings files (not the jar, whose\n"
        "identity and cookie are each board's own).  \"-\" is a side without it; the\n"
        "exit status is 0 whether they differ or not (--json: \"same\").",
        [roots](Output& out) { return runDiff(*roots, out); });
    // The count of two is what lets runDiff index roots[0] and roots[1] without checking.
    diff->add_option("LEFT RIGHT", *roots, "the two roots (host directories of the boards' disks)")
        ->required()
        ->expected(2)
        ->type_name("DIR");
}

}  // namespace vkstool
