// settings server|client|cache, identity, cookie [set N], url: the storage
// service's settings as the module answers them, from "zul.ini" (or a named
// settings file) and the jar "vksjar.ini" of the system directory.
//
// Some answers change files, because the module answers them that way: a
// settings file that does not exist is created empty; the first identity is
// created and stored in the jar; a server's settings and the cookie store a
// cookie of 0 in the jar when it has none; each local client answer for an
// offline storage without an entry allocates the next endpoint in the jar.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "doctor_commands.h"
#include "settings_keys/settings_keys.h"
#include "settings_names.h"
#include "vkstool/failure.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/result_names.h"
#include "vkstool/module/saved_check.h"
#include "vkstool/module/wide_text.h"
#include "vkstool/tool.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

// What these calls save as a side effect, when a refused write names only a
// temporary copy.
const std::string k_Jar = std::string(k_SystemDirectory) + zq::vyn::settings::k_JarFileNameNarrow;

// One output of a settings call: its label, its JSON key, and its value when
// the module produced it.
struct Answer {
    std::string label;
    std::string key;
    std::optional<Json> value;
};

std::string asText(const Json& value) {
    if (value.is_null()) return "(none)";
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Prints what the module produced; outputs it left untouched show as absent.
// A failure result is reported after the answers, which are still useful: a
// settings index other than 3 has no built-in endpoints, say.
void report(Tool& tool, const std::string& file, const std::vector<Answer>& answers,
            HRESULT result, const char* call) {
    requireSaved(tool, k_Jar);
    if (tool.out().json()) {
        Json document{{"file", file}};
        for (const Answer& answer : answers) document[answer.key] = answer.value ? *answer.value : Json(nullptr);
        document["result"] = resultName(result);
        tool.out().document(document);
    } else {
        std::vector<Field> fields{{"settings file", file}};
        for (const Answer& answer : answers)
            fields.emplace_back(answer.label, answer.value ? asText(*answer.value) : "(not set)");
        tool.out().fields(fields);
    }
    check(result, call);
}

std::optional<Json> takeWide(WCHAR* text) {
    if (text == nullptr) return std::nullopt;
    return Json(takeText(text));
}

struct ServerOptions {
    int index = 3;
    std::string file;
    bool fileGiven = false;
};

void serverSettings(Tool& tool, const ServerOptions& options) {
    tool.requireSystemDirectory();
    const std::string file = settingsFileName(options.file);
    if (options.fileGiven) checkSettingsName(file, "settings file name");
    const std::u16string name = widen(file);
    int32_t remoteEnabled = 0;
    int32_t lastCookie = 0;
    int32_t backupFrequency = 0;
    WCHAR* texts[7] = {};
    beginSave();
    const HRESULT result = vksGetServerSettings(
        options.index, &remoteEnabled, &texts[0], &texts[1], &texts[2], &texts[3], &texts[4],
        &texts[5], &lastCookie, &texts[6], &backupFrequency, file.empty() ? 0 : 1,
        file.empty() ? nullptr : name.c_str());
    // A manager that could not be made produces nothing at all.
    const bool produced = result != VKS_E_INI_LOAD_FAILED;
    auto number = [produced](int32_t value) { return produced ? std::optional<Json>(value) : std::nullopt; };
    std::vector<Answer> answers = {
        {"remote enabled", "remote_enabled", produced ? std::optional<Json>(remoteEnabled != 0) : std::nullopt},
        {"bootstrap endpoint", "bootstrap_endpoint", takeWide(texts[0])},
        {"remote protocol", "remote_protocol", takeWide(texts[1])},
        {"remote endpoint", "remote_endpoint", takeWide(texts[2])},
        {"remote event port", "remote_event_port", takeWide(texts[3])},
        {"local protocol", "local_protocol", takeWide(texts[4])},
        {"local endpoint", "local_endpoint", takeWide(texts[5])},
        {"event name suffix", "event_name_suffix", takeWide(texts[6])},
        {"backup frequency", "backup_frequency", number(backupFrequency)},
        {"last cookie", "last_cookie", number(lastCookie)},
    };
    answers.insert(answers.begin(), Answer{"index", "index", Json(options.index)});
    report(tool, settingsFilePath(file), answers, result, "vksGetServerSettings");
}

struct ClientOptions {
    int index = 3;
    bool remote = false;
    std::string storage;
    bool storageGiven = false;
    bool allocate = false;
};

void clientSettings(Tool& tool, const ClientOptions& options) {
    tool.requireSystemDirectory();
    if (options.storageGiven) checkSettingsName(options.storage, "storage name");
    if (!options.allocate) return peekClientSettings(tool, options.storage);
    const std::u16string storage = widen(options.storage);
    WCHAR* texts[5] = {};
    beginSave();
    const HRESULT result = vksGetClientSettings(
        options.index, options.remote ? 1 : 0, options.storage.empty() ? 0 : 1,
        options.storage.empty() ? nullptr : storage.c_str(), &texts[0], &texts[1], &texts[2],
        &texts[3], &texts[4]);
    const std::vector<Answer> answers = {
        {"index", "index", Json(options.index)},
        {"remote", "remote", Json(options.remote)},
        {"storage", "storage", options.storage.empty() ? Json(nullptr) : Json(options.storage)},
        {"bootstrap endpoint", "bootstrap_endpoint", takeWide(texts[0])},
        {"protocol", "protocol", takeWide(texts[1])},
        {"endpoint", "endpoint", takeWide(texts[2])},
        {"event port", "event_port", takeWide(texts[3])},
        {"event name suffix", "event_name_suffix", takeWide(texts[4])},
    };
    report(tool, settingsFilePath(options.storage), answers, result, "vksGetClientSettings");
}

void cacheSettings(Tool& tool, const std::string& storageName, bool storageGiven) {
    tool.requireSystemDirectory();
    if (storageGiven) checkSettingsName(storageName, "storage name");
    const std::u16string storage = widen(storageName);
    int32_t values[4] = {};
    beginSave();
    const HRESULT result = vksGetClientCacheSettings(&values[0], &values[1], &values[2], &values[3],
                                                     storageName.empty() ? 0 : 1,
                                                     storageName.empty() ? nullptr : storage.c_str());
    const bool produced = SUCCEEDED(result);
    // The limits are read as unsigned numbers and handed out as their bits.
    auto value = [produced](int32_t bits) {
        return produced ? std::optional<Json>(static_cast<uint32_t>(bits)) : std::nullopt;
    };
    const std::vector<Answer> answers = {
        {"storage", "storage", storageName.empty() ? Json(nullptr) : Json(storageName)},
        {"object cache limit", "object_cache_limit", value(values[0])},
        {"object cache flush percentage", "object_cache_flush_percentage", value(values[1])},
        {"buffer cache limit", "buffer_cache_limit", value(values[2])},
        {"buffer cache flush percentage", "buffer_cache_flush_percentage", value(values[3])},
    };
    report(tool, settingsFilePath(storageName), answers, result, "vksGetClientCacheSettings");
}

void identity(Tool& tool, bool create) {
    tool.requireSystemDirectory();
    if (!create) return peekIdentity(tool);
    GUID guid{};
    beginSave();
    const HRESULT result = vksGetServerIdentity(&guid);
    // A refused save is the cause of a failure as well as of a new identity
    // that the next call would not see.
    requireSaved(tool, k_Jar);
    checkGuidSource(result, "vksGetServerIdentity");
    const std::string text = guidText(guid);
    if (tool.out().json()) {
        tool.out().document(Json{{"identity", text}});
    } else {
        tool.out().line(text);
    }
}

void showCookie(Tool& tool) {
    tool.requireSystemDirectory();
    int32_t cookie = 0;
    // Only the cookie is asked for, so no endpoint can be missing.
    check(vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &cookie, nullptr, nullptr, 0, nullptr),
          "vksGetServerSettings");
    if (tool.out().json()) {
        tool.out().document(Json{{"last_cookie", cookie}});
    } else {
        tool.out().line(std::to_string(cookie));
    }
}

void setCookie(Tool& tool, int32_t cookie) {
    tool.requireSystemDirectory();
    beginSave();
    const HRESULT result = vksSetServerCookie(cookie);
    requireSaved(tool, k_Jar);
    check(result, "vksSetServerCookie");
    if (tool.out().json()) {
        tool.out().document(Json{{"last_cookie", cookie}});
    } else {
        tool.out().line(std::to_string(cookie));
    }
}

void localUrl(Tool& tool) {
    tool.requireSystemDirectory();
    // The module reads "zul.ini" from the working directory of its caller.
    const std::string directory = tool.hostSystemDirectory();
    if (chdir(directory.c_str()) != 0)
        throw ToolFailure("cannot change to " + directory + ": " + std::strerror(errno));
    WCHAR* url = nullptr;
    check(vksGetLocalConfigurationURL(&url), "vksGetLocalConfigurationURL");
    const std::string text = takeText(url);
    if (tool.out().json()) {
        tool.out().document(Json{{"url", text}});
    } else {
        tool.out().line(text);
    }
}

const char* k_CreatesEmptyFile = "A settings file that does not exist is created empty.";

}  // namespace

void addSettingsCommands(CLI::App& app) {
    CLI::App* settings = addGroup(app, "settings",
                                  "the storage service's settings, from zul.ini or a named settings file");

    auto server = std::make_shared<ServerOptions>();
    CLI::App* serverCommand = addCommand(
        *settings, "server",
        std::string("the service's endpoints, protocols, event-name suffix, backup frequency and last\n"
                    "cookie.  Stores a cookie of 0 in the jar when it has none.\n") + k_CreatesEmptyFile,
        [server](Tool& tool) { serverSettings(tool, *server); });
    serverCommand->add_option("--index", server->index, "settings index (only 3 has built-in endpoints)");
    serverCommand->add_option("--file", server->file, "read NAME.ini instead of zul.ini (NAME or NAME.ini)")
        ->type_name("NAME")
        ->each([server](const std::string&) { server->fileGiven = true; });

    auto client = std::make_shared<ClientOptions>();
    CLI::App* clientCommand = addCommand(
        *settings, "client",
        "what a client would be given: the settings file's entries and, with --storage\n"
        "NAME (which also names the settings file NAME.ini), the storage's offline\n"
        "endpoint held in the jar or the next one a call would allocate.  Changes\n"
        "nothing unless --allocate is given.",
        [client](Tool& tool) { clientSettings(tool, *client); });
    clientCommand->add_option("--index", client->index, "settings index (only 3 has built-in endpoints)");
    clientCommand->add_flag("--remote", client->remote, "the remote endpoints instead of the local ones");
    clientCommand->add_option("--storage", client->storage, "an offline storage's name")
        ->type_name("NAME")
        ->each([client](const std::string&) { client->storageGiven = true; });
    clientCommand->add_flag("--allocate", client->allocate,
                            "ask the module as a client does: a storage without an endpoint in\n"
                            "the jar is allocated the next one, a missing settings file is created\n"
                            "empty, and the files' locks are taken");
    // What --allocate leaves out is the default now; the flag stays for
    // scripts that give it.
    clientCommand->add_flag("--peek", "only look (the default)")->group("");

    auto cacheStorage = std::make_shared<std::string>();
    auto cacheStorageGiven = std::make_shared<bool>(false);
    CLI::App* cacheCommand = addCommand(
        *settings, "cache",
        std::string("how large a client's object and buffer caches may grow.  With --storage the\n"
                    "storage's name names the settings file (NAME.ini).\n") + k_CreatesEmptyFile,
        [cacheStorage, cacheStorageGiven](Tool& tool) { cacheSettings(tool, *cacheStorage, *cacheStorageGiven); });
    cacheCommand->add_option("--storage", *cacheStorage, "a storage's name")
        ->type_name("NAME")
        ->each([cacheStorageGiven](const std::string&) { *cacheStorageGiven = true; });

    auto create = std::make_shared<bool>(false);
    CLI::App* identityCommand = addCommand(
        app, "identity",
        "the storage server's persistent identity as the jar (vksjar.ini) holds it, or\n"
        "that the first call will make one; --create makes and stores it as that call does",
        [create](Tool& tool) { identity(tool, *create); });
    identityCommand->add_flag("--create", *create, "make and store the identity when there is none");

    CLI::App* cookie = addCommand(app, "cookie",
                                  "the storage server's last cookie, from the jar; stores a cookie of 0\n"
                                  "there when it has none (and creates zul.ini empty when it is missing)",
                                  [](Tool& tool) { showCookie(tool); });
    auto value = std::make_shared<int32_t>(0);
    CLI::App* setCommand = addCommand(*cookie, "set", "store a new last cookie in the jar",
                                      [value](Tool& tool) { setCookie(tool, *value); });
    setCommand->add_option("N", *value, "the cookie, a signed 32-bit number")->required();

    addCommand(app, "url",
               "the local configuration URL.  The module reads zul.ini from its caller's working\n"
               "directory; the tool runs it in the root's system directory",
               [](Tool& tool) { localUrl(tool); });
}

}  // namespace vkstool
