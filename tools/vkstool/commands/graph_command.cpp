// graph: the products, the components each brought and the binding classes
// each expert serves, as Graphviz's dot text, or drawn by Graphviz's `dot`
// into SVG or PNG when it is installed.  Read from vks.vkr as it is; the
// merge a start would make is not run.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "doctor_commands.h"
#include "ini/ini.h"
#include "registration/contents_walk.h"
#include "registration/registration_layout.h"
#include "vkstool/failure.h"
#include "vkstool/module/dry_run.h"
#include "vkstool/output/printable_text.h"

namespace vkstool {

namespace {

namespace layout = vks_registration;

// A name as a quoted dot identifier, printable as the tool shows every
// name (bytes that are not UTF-8 as "\xNN", which dot then shows as is).
std::string dotQuoted(const std::string& name) {
    // Quotes and backslashes get a backslash in front, so a"b becomes "a\"b" and a "\xNN" made by
    // printable is shown literally. Control characters become spaces, which keeps each statement
    // on its own line.
    std::string out = "\"";
    for (char c : printable(name)) {
        if (c == '"' || c == '\\') out += '\\';
        // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
        // every non-ASCII letter would turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Cuts at the last slash of either kind, as product paths may use both. A path without one is
// returned whole.
std::string productBaseName(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The classes of "BINDING_CLASSES": groups "{component}:N:{class 1}:...".
std::vector<std::string> bindingClasses(const std::string& text) {
    // The text is first split at each colon with empty pieces kept, so the positions of the counts
    // stay right. The "<=" lets a trailing colon yield its last empty piece.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const std::string::size_type colon = text.find(':', start);
        parts.push_back(
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    std::vector<std::string> classes;
    // For "{x}:2:{a}:{b}:{y}:1:{c}" the first group has count 2 and gives {a} and {b}, then at
    // moves from 0 to 4, where count 1 gives {c}. A count that is not a number reads as 0, so its
    // group adds nothing.
    for (size_t at = 0; at + 1 < parts.size();) {
        const unsigned long count = std::strtoul(parts[at + 1].c_str(), nullptr, 10);
        // The second condition stops a count larger than the pieces left from reading past the
        // end.
        for (size_t i = 0; i < count && at + 2 + i < parts.size(); ++i)
            classes.push_back(parts[at + 2 + i]);
        at += 2 + count;
    }
    return classes;
}

// The picture's nodes and edges: each product file, the components it
// brought and the binding classes each of them serves, once each.
struct GraphNode {
    // The edges refer to nodes by this id. Products carry the prefix "product " in it, so a
    // product and a component of the same name remain two nodes; the label is the bare name.
    std::string id;
    std::string kind;  // "product", "dictionary", "expert" or "binding-class"
    std::string label;
};

// Edges are pairs of node ids, running from product to component and from component to binding
// class.
struct Graph {
    std::vector<GraphNode> nodes;
    std::vector<std::pair<std::string, std::string>> edges;
};

Graph graphOf(IniHandle* document) {
    Graph graph;
    std::set<std::string> products;
    std::set<std::string> classes;
    for (const layout::ContentsEntry& entry : layout::walkContents(document)) {
        const std::string product = productBaseName(entry.path);
        // insert reports whether the name is new, so a product with several components gets one
        // node. Products are told apart by base name, not by full path.
        if (products.insert(product).second)
            graph.nodes.push_back({"product " + product, "product", product});
        const std::string component = entry.name;
        const char* schema = nullptr;
        // The kind is not looked up by name: a section with a schema version is taken as a
        // dictionary, any other component as an expert.
        const bool dictionary =
            IniGetString(document, component.c_str(), layout::k_SchemaVersionKey, &schema) == 1;
        graph.nodes.push_back({component, dictionary ? "dictionary" : "expert", component});
        graph.edges.emplace_back("product " + product, component);
        const char* text = nullptr;
        // A component without binding classes keeps its node and the edge from its product; there
        // is just nothing more to link.
        if (IniGetString(document, component.c_str(), layout::k_BindingClassesKey, &text) != 1 ||
            !text)
            continue;
        for (const std::string& bindingClass : bindingClasses(text)) {
            // A class served by two experts has one node but an edge from each of them.
            if (classes.insert(bindingClass).second)
                graph.nodes.push_back({bindingClass, "binding-class", bindingClass});
            graph.edges.emplace_back(component, bindingClass);
        }
    }
    return graph;
}

// The result is pasted straight after "shape=", which is how the last case can bring a second
// attribute, the smaller font, along with its shape.
std::string shapeOf(const GraphNode& node) {
    if (node.kind == "product") return "folder";
    if (node.kind == "dictionary") return "cylinder";
    if (node.kind == "expert") return "box";
    return "ellipse, fontsize=8";
}

std::string dotText(const Graph& graph) {
    std::string dot =
        "digraph vks {\n"
        "  rankdir=LR;\n"
        "  node [fontname=\"Helvetica\", fontsize=10];\n";
    for (const GraphNode& node : graph.nodes) {
        dot += "  " + dotQuoted(node.id) + " [";
        // Graphviz shows the id when no label is given, so a label is written just where they
        // differ: a product "a" becomes "product a" with label="a".
        if (node.label != node.id) dot += "label=" + dotQuoted(node.label) + ", ";
        dot += "shape=" + shapeOf(node) + "];\n";
    }
    for (const auto& [from, to] : graph.edges)
        dot += "  " + dotQuoted(from) + " -> " + dotQuoted(to) + ";\n";
    return dot + "}\n";
}

// Names go in as they are, without dotQuoted, since the JSON writer does its own escaping.
Json graphJson(const Graph& graph) {
    Json nodes = Json::array();
    for (const GraphNode& node : graph.nodes)
        nodes.push_back(Json{{"id", node.id}, {"kind", node.kind}, {"label", node.label}});
    Json edges = Json::array();
    for (const auto& [from, to] : graph.edges) edges.push_back(Json{{"from", from}, {"to", to}});
    return Json{{"nodes", nodes}, {"edges", edges}};
}

// The status a shell uses for a command it cannot find. The child below exits with it when dot
// cannot be run, and drawn recognises it.
constexpr int k_DotMissing = 127;

// A pipe may take fewer bytes than offered, so writing goes on from where it stopped. An
// interrupted call is repeated; another error ends the loop without a report, and drawn judges the
// outcome by dot's exit status.
void writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
}

// Reads until end of file, which a pipe signals once every copy of its write end is closed,
// including the one this process holds.
std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// The picture Graphviz's dot draws of the text, or nothing when dot is not
// installed.  dot reads the whole graph before it draws, so the text is
// written whole before the picture is read.
std::optional<std::string> drawn(const std::string& dot, const std::string& format) {
    // input carries the text to dot and output brings the picture back; in each, index 0 is the
    // read end and index 1 the write end.
    int input[2];
    int output[2];
    if (pipe(input) != 0)
        throw ToolFailure(std::string("cannot start dot: ") + std::strerror(errno));
    if (pipe(output) != 0) {
        close(input[0]);
        close(input[1]);
        throw ToolFailure(std::string("cannot start dot: ") + std::strerror(errno));
    }
    // Flushing before fork leaves no unwritten output in the child's copy of the stdio buffers.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The pipe ends become dot's standard input and output, then all four originals are
        // closed. If the child kept input[1], dot would hold its own input open and never see it
        // end.
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        const std::string option = "-T" + format;
        execlp("dot", "dot", option.c_str(), static_cast<char*>(nullptr));
        // Reached when execlp fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it inherited from the parent.
        _exit(k_DotMissing);
    }
    // The parent gives up the child's two ends. With output[1] still open here, readAll would wait
    // forever for the end of the picture.
    close(input[0]);
    close(output[1]);
    if (child < 0) {
        close(input[1]);
        close(output[0]);
        throw ToolFailure(std::string("cannot start dot: ") + std::strerror(errno));
    }
    writeAll(input[1], dot);
    // This tells dot that the graph is complete. It has to come before readAll, or dot would wait
    // for more text while this process waits for the picture.
    close(input[1]);
    std::string picture = readAll(output[0]);
    close(output[0]);
    int status = 0;
    // The empty loop repeats a wait that a signal interrupted, so status is filled in before it is
    // examined.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A missing dot is an ordinary result that the caller answers with text. Death by a signal or
    // another nonzero status means dot ran and failed, which is an error.
    if (WIFEXITED(status) && WEXITSTATUS(status) == k_DotMissing) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw ToolFailure("dot could not draw the graph");
    return picture;
}

void runGraph(Tool& tool, const std::string& format) {
    tool.requireSystemDirectory();
    // A script is given the graph itself; a picture is for a person.
    if (tool.out().json() && format != "dot")
        throw UsageError("--json answers the graph's nodes and edges: --format " + format +
                         " draws a picture");
    int32_t result = 0;
    const std::unique_ptr<layout::RegistrationDocument> document =
        readRegistrationCopy(k_SystemDirectoryNoSlash, result);
    const Graph graph = graphOf(document->handle());
    // The text is needed for every format: it is dot's input for a picture, the fall-back when dot
    // is missing, and the "dot" member of the JSON.
    const std::string dot = dotText(graph);
    Answer answer;
    answer.json = graphJson(graph);
    answer.json["dot"] = dot;
    if (format == "dot") {
        answer.raw(dot);
    } else if (std::optional<std::string> picture = drawn(dot, format)) {
        answer.raw(*picture);
    } else {
        // A missing Graphviz does not fail the command; the note tells the user why text came
        // instead of the picture asked for.
        answer.note("Graphviz's dot is not installed: the dot text instead of " + format);
        answer.raw(dot);
    }
    tool.answer(answer);
}

}  // namespace

void addGraphCommand(CLI::App& app) {
    auto format = std::make_shared<std::string>("dot");
    CLI::App* graph =
        addCommand(app, "graph",
                   "the products, their components and the binding classes each expert\n"
                   "serves, as a picture, from vks.vkr as it is.",
                   [format](Tool& tool) { runGraph(tool, *format); });
    // The membership check limits what reaches drawn to svg and png, so the "-T" option is built
    // from one of these two words.
    graph
        ->add_option("--format", *format,
                     "dot (the text, the default), svg or png (drawn by Graphviz)")
        ->check(CLI::IsMember({"dot", "svg", "png"}))
        ->type_name("FORMAT");
}

}  // namespace vkstool
