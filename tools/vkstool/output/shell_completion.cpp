#include "shell_completion.h"

#include <algorithm>
#include <set>
#include <vector>

#include "vkstool/failure.h"
#include "vkstool/fleet/fleet.h"
#include "vkstool/output/output.h"

namespace vkstool {

const char* const k_CompletionShells[] = {"bash", "zsh"};

namespace {

// What a shell needs of one command: the words that lead to it, the
// commands below it and its options.
struct Level {
    std::string path;  // "" for the top, "settings client" below
    std::vector<std::string> commands;
    std::vector<std::string> options;
};

// The options that take a value, by what the value is: a directory, a
// file, or anything else.
struct ValueOptions {
    std::set<std::string> directories;
    std::set<std::string> files;
    std::set<std::string> others;
};

void optionsOf(const CLI::App& command, std::vector<std::string>& names, ValueOptions& values) {
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional()) continue;
        std::vector<std::string> spelled;
        for (const std::string& name : option->get_lnames()) spelled.push_back("--" + name);
        for (const std::string& name : option->get_snames()) spelled.push_back("-" + name);
        const std::string type = option->get_type_name();
        for (const std::string& name : spelled) {
            names.push_back(name);
            if (option->get_expected_min() == 0) continue;
            if (type == "DIR") values.directories.insert(name);
            else if (type.rfind("FILE", 0) == 0) values.files.insert(name);
            else values.others.insert(name);
        }
    }
}

// The top's options may follow any command and are completed everywhere,
// so a level below lists only its own.
void walk(const CLI::App& command, const std::string& path, std::vector<Level>& levels,
          ValueOptions& values) {
    Level level{path, {}, {}};
    std::vector<std::string> options;
    optionsOf(command, options, values);
    for (const std::string& option : options) {
        const bool global = !levels.empty() &&
                            std::find(levels.front().options.begin(), levels.front().options.end(),
                                      option) != levels.front().options.end();
        if (!global) level.options.push_back(option);
    }
    const std::vector<const CLI::App*> below =
        command.get_subcommands([](const CLI::App*) { return true; });
    for (const CLI::App* subcommand : below) level.commands.push_back(subcommand->get_name());
    levels.push_back(level);
    for (const CLI::App* subcommand : below)
        walk(*subcommand,
             path.empty() ? subcommand->get_name() : path + " " + subcommand->get_name(), levels,
             values);
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string joined(const std::set<std::string>& words) {
    return joined(std::vector<std::string>(words.begin(), words.end()));
}

// A shell function that prints the words of each level, one case arm a level.
std::string caseFunction(const std::string& name, const std::vector<Level>& levels,
                         std::vector<std::string> Level::*words) {
    std::string text = name + "() {\n    case \"$1\" in\n";
    for (const Level& level : levels)
        text += "        \"" + level.path + "\") echo \"" + joined(level.*words) + "\" ;;\n";
    return text + "    esac\n}\n";
}

// The functions both shells share: the commands and options of each level,
// the options that take a value, and the level the words typed so far name
// (options and their values passed over).
std::string sharedPart(const CLI::App& app) {
    std::vector<Level> levels;
    ValueOptions values;
    walk(app, "", levels, values);
    std::set<std::string> taking = values.directories;
    taking.insert(values.files.begin(), values.files.end());
    taking.insert(values.others.begin(), values.others.end());
    std::string text;
    text += caseFunction("_vkstool_commands", levels, &Level::commands);
    text += caseFunction("_vkstool_options", levels, &Level::options);
    text += "_vkstool_takes_value=\" " + joined(taking) + " \"\n";
    text += "_vkstool_takes_directory=\" " + joined(values.directories) + " \"\n";
    text += "_vkstool_takes_file=\" " + joined(values.files) + " \"\n";
    text +=
        "# The level named by the words given as arguments, on standard output.\n"
        "_vkstool_level() {\n"
        "    local level=\"\" word skip=0\n"
        "    for word in \"$@\"; do\n"
        "        if [ \"$skip\" = 1 ]; then skip=0; continue; fi\n"
        "        case \"$_vkstool_takes_value\" in *\" $word \"*) skip=1; continue ;; esac\n"
        "        case \" $(_vkstool_commands \"$level\") \" in\n"
        "            *\" $word \"*) level=\"${level:+$level }$word\" ;;\n"
        "        esac\n"
        "    done\n"
        "    echo \"$level\"\n"
        "}\n";
    return text;
}

const char* k_Heading =
    "# Completion for vkstool, written by `vkstool completion %s` from the tool's\n"
    "# command table.\n";

std::string heading(const std::string& shell) {
    char text[160];
    snprintf(text, sizeof text, k_Heading, shell.c_str());
    return text;
}

std::string bashScript(const CLI::App& app) {
    return heading("bash") + sharedPart(app) +
           "_vkstool() {\n"
           "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\" "
           "level\n"
           "    COMPREPLY=()\n"
           "    case \"$_vkstool_takes_directory\" in *\" $prev \"*) COMPREPLY=($(compgen -d -- "
           "\"$cur\")); return ;; esac\n"
           "    case \"$_vkstool_takes_file\" in *\" $prev \"*) COMPREPLY=($(compgen -f -- "
           "\"$cur\")); return ;; esac\n"
           "    case \"$_vkstool_takes_value\" in *\" $prev \"*) return ;; esac\n"
           "    level=\"$(_vkstool_level \"${COMP_WORDS[@]:1:COMP_CWORD-1}\")\"\n"
           "    COMPREPLY=($(compgen -W \"$(_vkstool_commands \"$level\") $(_vkstool_options "
           "\"$level\") "
           "$([ -n \"$level\" ] && _vkstool_options \"\")\" -- \"$cur\"))\n"
           "}\n"
           "complete -F _vkstool vkstool\n";
}

std::string zshScript(const CLI::App& app) {
    return "#compdef vkstool\n" + heading("zsh") + sharedPart(app) +
           "_vkstool() {\n"
           "    local cur=\"${words[CURRENT]}\" prev=\"${words[CURRENT-1]}\" level\n"
           "    case \"$_vkstool_takes_directory\" in *\" $prev \"*) _files -/; return ;; esac\n"
           "    case \"$_vkstool_takes_file\" in *\" $prev \"*) _files; return ;; esac\n"
           "    case \"$_vkstool_takes_value\" in *\" $prev \"*) return 1 ;; esac\n"
           "    level=\"$(_vkstool_level \"${(@)words[2,CURRENT-1]}\")\"\n"
           "    local -a candidates\n"
           "    candidates=(${=$(_vkstool_commands \"$level\")} ${=$(_vkstool_options \"$level\")} "
           "${=$([ -n \"$level\" ] && _vkstool_options \"\")})\n"
           "    compadd -- \"${candidates[@]}\"\n"
           "}\n"
           "_vkstool \"$@\"\n";
}

}  // namespace

std::string completionScript(const CLI::App& app, const std::string& shell) {
    if (shell == "bash") return bashScript(app);
    if (shell == "zsh") return zshScript(app);
    throw UsageError("no completion for the shell " + shell);
}

void addCompletionCommand(CLI::App& app) {
    auto shell = std::make_shared<std::string>();
    CLI::App* command = addRootlessCommand(
        app, "completion",
        "print the completion script for bash or zsh, made from the tool's commands; the\n"
        "install puts both where the shells look for them.",
        [&app, shell](Output& out) {
            Answer answer;
            const std::string script = completionScript(app, *shell);
            answer.json = Json{{"shell", *shell}, {"script", script}};
            answer.raw(script);
            out.render(answer);
            return k_ExitSuccess;
        });
    command->add_option("SHELL", *shell, "bash or zsh")
        ->required()
        ->check(CLI::IsMember({k_CompletionShells[0], k_CompletionShells[1]}));
}

}  // namespace vkstool
