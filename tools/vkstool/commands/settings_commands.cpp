// settings server|client|cache, identity, cookie [set N], url: the storage
// service's settings from "zul.ini" (or a named settings file) and the jar
// "vksjar.ini" of the system directory.
//
// The commands that look read the files with the manager's plain reader and
// the module's rules of the values (settings/settings_reads.h): they answer
// what the module would, and say in a line what its call would also store
// (a cookie of 0 in a jar without one, an empty settings file where there is
// none) instead of storing it.  The commands that change ask the module,
// whose answers change files: a settings file that does not exist is created
// empty, the first identity is stored in the jar, a local client of an
// offline storage without an entry is allocated the next endpoint; whether
// that reached the disk is decided by reading the file back.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "doctor_commands.h"
#include "settings_keys/settings_keys.h"
#include "settings_names.h"
#include "vkstool/failure.h"
#include "vkstool/module/guid_text.h"
#include "vkstool/module/plain_settings.h"
#include "vkstool/module/result_names.h"
#include "vkstool/module/saved_check.h"
#include "vkstool/module/wide_text.h"
#include "vkstool/tool.h"
#include "vksutils/vksutils.h"

namespace vkstool {

namespace {

namespace keys = zq::vyn::settings;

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
void report(Tool& tool, const std::string& file, const std::vector<Answer>& answers, HRESULT result,
            const char* call, const std::vector<std::string>& notes = {}) {
    vkstool::Answer shown;
    shown.json = Json{{"file", file}};
    std::vector<Field> fields{{"settings file", file}};
    for (const Answer& answer : answers) {
        shown.json[answer.key] = answer.value ? *answer.value : Json(nullptr);
        fields.emplace_back(answer.label, answer.value ? asText(*answer.value) : "(not set)");
    }
    shown.json["result"] = resultName(result);
    shown.fields(fields);
    for (const std::string& note : notes) shown.note(note);
    tool.answer(shown);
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

// What the module's call would store, said instead of stored.
const char* k_CreatedEmptyNote = " does not exist; the module's first call creates it empty";
const char* k_NoCookieNote = "the jar holds no last cookie; the module's first call stores 0";

vkstool::Answer& noteMissingSettingsFile(vkstool::Answer& answer, const PlainSettings& file,
                                         const std::string& name) {
    return file.read() == FileRead::Missing ? answer.note(name + k_CreatedEmptyNote) : answer;
}

vkstool::Answer& noteMissingCookie(vkstool::Answer& answer, bool stored) {
    return stored ? answer : answer.note(k_NoCookieNote);
}

void serverSettings(Tool& tool, const ServerOptions& options) {
    tool.requireSystemDirectory();
    const std::string file = settingsFileName(options.file);
    if (options.fileGiven) checkSettingsName(file, "settings file name");
    const std::string path = settingsFilePath(file);
    PlainSettings settings(path);
    PlainSettings jar(jarFilePath());
    // A file that cannot be loaded fails the whole call, as the module's
    // manager does, and produces nothing.
    const bool produced = settings.loads() && jar.loads();
    HRESULT result = produced ? S_OK : VKS_E_INI_LOAD_FAILED;
    int32_t cookie = 0;
    const bool cookieStored = produced && keys::storedLastServerCookie(jar, cookie);
    std::vector<Answer> answers = {{"index", "index", Json(options.index)},
                                   {"remote enabled", "remote_enabled", std::nullopt},
                                   {"bootstrap endpoint", "bootstrap_endpoint", std::nullopt},
                                   {"remote protocol", "remote_protocol", std::nullopt},
                                   {"remote endpoint", "remote_endpoint", std::nullopt},
                                   {"remote event port", "remote_event_port", std::nullopt},
                                   {"local protocol", "local_protocol", std::nullopt},
                                   {"local endpoint", "local_endpoint", std::nullopt},
                                   {"event name suffix", "event_name_suffix", std::nullopt},
                                   {"backup frequency", "backup_frequency", std::nullopt},
                                   {"last cookie", "last_cookie", std::nullopt}};
    if (produced) {
        answers[1].value = Json(keys::readRemoteServerEnabled(settings, options.index) != 0);
        // The endpoints' answers follow remote enabled in the module's order.
        for (size_t i = 0; i < sizeof keys::k_ServerEndpoints / sizeof keys::k_ServerEndpoints[0];
             ++i) {
            char value[keys::k_ValueBufferSize];
            if (keys::readEndpointValue(settings, *keys::k_ServerEndpoints[i], options.index, value,
                                        sizeof value)) {
                answers[2 + i].value = Json(value);
            } else {
                result = E_FAIL;
            }
        }
        char suffix[keys::k_EventNameBufferSize];
        keys::readEventNameSuffix(settings, options.index, suffix, sizeof suffix);
        answers[8].value = Json(suffix);
        answers[9].value = Json(keys::readMaxBackupFrequency(settings));
        answers[10].value = Json(cookie);
    }
    std::vector<std::string> notes;
    if (produced && settings.read() == FileRead::Missing)
        notes.push_back(path + k_CreatedEmptyNote);
    if (produced && !cookieStored) notes.push_back(k_NoCookieNote);
    report(tool, path, answers, result, "vksGetServerSettings", notes);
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
    const bool offline = !options.remote && !options.storage.empty();
    const std::optional<std::string> counter =
        storedEntry(jarFilePath(), keys::k_OfflineStorageSection, keys::k_NextEndpointKey);
    beginSave();
    const HRESULT result =
        vksGetClientSettings(options.index, options.remote ? 1 : 0, options.storage.empty() ? 0 : 1,
                             options.storage.empty() ? nullptr : storage.c_str(), &texts[0],
                             &texts[1], &texts[2], &texts[3], &texts[4]);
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
    // For a storage without an entry of its own in the jar, the call
    // advances the jar's counter past the endpoint it handed out; and it
    // creates the settings file when it is missing.
    if (FAILED(result) && offline)
        requireUnsavedNamed(tool, jarFilePath(), keys::k_OfflineStorageSection,
                            keys::k_NextEndpointKey, counter);
    if (SUCCEEDED(result) && offline && answers[5].value) {
        const std::string endpoint = answers[5].value->get<std::string>();
        if (PlainSettings(jarFilePath()).entry(keys::k_OfflineStorageSection, options.storage) !=
            endpoint) {
            const int32_t next = keys::followingOfflineEndpoint(
                static_cast<int32_t>(std::strtol(endpoint.c_str(), nullptr, 10)));
            requireStoredEntry(jarFilePath(), keys::k_OfflineStorageSection,
                               keys::k_NextEndpointKey, std::to_string(next));
        }
    }
    if (result != VKS_E_INI_LOAD_FAILED) requireFileThere(settingsFilePath(options.storage));
    report(tool, settingsFilePath(options.storage), answers, result, "vksGetClientSettings");
}

void cacheSettings(Tool& tool, const std::string& storageName, bool storageGiven) {
    tool.requireSystemDirectory();
    if (storageGiven) checkSettingsName(storageName, "storage name");
    const std::u16string storage = widen(storageName);
    int32_t values[4] = {};
    beginSave();
    const HRESULT result = vksGetClientCacheSettings(
        &values[0], &values[1], &values[2], &values[3], storageName.empty() ? 0 : 1,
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
    if (result != VKS_E_INI_LOAD_FAILED) requireFileThere(settingsFilePath(storageName));
    report(tool, settingsFilePath(storageName), answers, result, "vksGetClientCacheSettings");
}

void identity(Tool& tool, bool create) {
    tool.requireSystemDirectory();
    if (!create) return peekIdentity(tool);
    GUID guid{};
    const std::optional<std::string> before =
        storedEntry(jarFilePath(), keys::k_ServerSection, keys::k_ServerIdentityKey);
    beginSave();
    const HRESULT result = vksGetServerIdentity(&guid);
    const std::string text = guidText(guid);
    // A new identity that the jar does not hold would not be the next
    // call's: it is not reported as made.
    if (SUCCEEDED(result))
        requireStoredEntry(jarFilePath(), keys::k_ServerSection, keys::k_ServerIdentityKey, text);
    if (FAILED(result))
        requireUnsavedNamed(tool, jarFilePath(), keys::k_ServerSection, keys::k_ServerIdentityKey,
                            before);
    checkGuidSource(result, "vksGetServerIdentity");
    vkstool::Answer answer;
    answer.json = Json{{"identity", text}, {"stored", true}};
    tool.answer(answer.line(text));
}

void showCookie(Tool& tool) {
    tool.requireSystemDirectory();
    PlainSettings jar(jarFilePath());
    if (!jar.loads()) check(VKS_E_INI_LOAD_FAILED, "vksGetServerSettings");
    int32_t cookie = 0;
    const bool stored = keys::storedLastServerCookie(jar, cookie);
    vkstool::Answer answer;
    answer.json = Json{{"last_cookie", cookie}, {"stored", stored}};
    tool.answer(noteMissingCookie(answer.line(std::to_string(cookie)), stored));
}

void setCookie(Tool& tool, int32_t cookie) {
    tool.requireSystemDirectory();
    const std::optional<std::string> before =
        storedEntry(jarFilePath(), keys::k_CookieSection, keys::k_LastServerCookieKey);
    beginSave();
    const HRESULT result = vksSetServerCookie(cookie);
    if (SUCCEEDED(result))
        requireStoredEntry(jarFilePath(), keys::k_CookieSection, keys::k_LastServerCookieKey,
                           std::to_string(cookie));
    if (FAILED(result) && before != std::to_string(cookie))
        requireUnsavedNamed(tool, jarFilePath(), keys::k_CookieSection, keys::k_LastServerCookieKey,
                            before);
    check(result, "vksSetServerCookie");
    vkstool::Answer answer;
    answer.json = Json{{"last_cookie", cookie}};
    tool.answer(answer.line(std::to_string(cookie)));
}

// The module reads "zul.ini" beside itself, which is the system directory's
// on the board.
void localUrl(Tool& tool) {
    tool.requireSystemDirectory();
    const std::string path = settingsFilePath("");
    PlainSettings settings(path);
    if (!settings.loads()) check(VKS_E_INI_LOAD_FAILED, "vksGetLocalConfigurationURL");
    char url[keys::k_ValueBufferSize + 16];
    if (!keys::localConfigurationUrl(settings, url, sizeof url))
        check(E_FAIL, "vksGetLocalConfigurationURL");
    vkstool::Answer answer;
    answer.json = Json{{"url", url}};
    tool.answer(noteMissingSettingsFile(answer.line(url), settings, path));
}

const char* k_CreatesEmptyFile = "A settings file that does not exist is created empty.";

}  // namespace

void addSettingsCommands(CLI::App& app) {
    CLI::App* settings = addGroup(
        app, "settings", "the storage service's settings, from zul.ini or a named settings file");

    auto server = std::make_shared<ServerOptions>();
    CLI::App* serverCommand = addCommand(
        *settings, "server",
        "the service's endpoints, protocols, event-name suffix, backup frequency and last\n"
        "cookie, as the module would answer them.  Changes nothing: a line on standard\n"
        "error says what the module's call would store (a cookie of 0 in a jar without\n"
        "one, an empty settings file where there is none).",
        [server](Tool& tool) { serverSettings(tool, *server); });
    serverCommand->add_option("--index", server->index,
                              "settings index (only 3 has built-in endpoints)");
    serverCommand
        ->add_option("--file", server->file, "read NAME.ini instead of zul.ini (NAME or NAME.ini)")
        ->type_name("NAME")
        ->each([server](const std::string&) { server->fileGiven = true; });

    auto client = std::make_shared<ClientOptions>();
    CLI::App* clientCommand =
        addCommand(*settings, "client",
                   "what a client would be given: the settings file's entries and, with --storage\n"
                   "NAME (which also names the settings file NAME.ini), the storage's offline\n"
                   "endpoint held in the jar or the next one a call would allocate.  Changes\n"
                   "nothing unless --allocate is given.",
                   [client](Tool& tool) { clientSettings(tool, *client); });
    clientCommand->add_option("--index", client->index,
                              "settings index (only 3 has built-in endpoints)");
    clientCommand->add_flag("--remote", client->remote,
                            "the remote endpoints instead of the local ones");
    clientCommand->add_option("--storage", client->storage, "an offline storage's name")
        ->type_name("NAME")
        ->each([client](const std::string&) { client->storageGiven = true; });
    clientCommand->add_flag(
        "--allocate", client->allocate,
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
                    "storage's name names the settings file (NAME.ini).\n") +
            k_CreatesEmptyFile,
        [cacheStorage, cacheStorageGiven](Tool& tool) {
            cacheSettings(tool, *cacheStorage, *cacheStorageGiven);
        });
    cacheCommand->add_option("--storage", *cacheStorage, "a storage's name")
        ->type_name("NAME")
        ->each([cacheStorageGiven](const std::string&) { *cacheStorageGiven = true; });

    auto create = std::make_shared<bool>(false);
    CLI::App* identityCommand = addCommand(
        app, "identity",
        "the storage server's persistent identity as the jar (vksjar.ini) holds it, or\n"
        "that the first call will make one; --create makes and stores it as that call does",
        [create](Tool& tool) { identity(tool, *create); });
    identityCommand->add_flag("--create", *create,
                              "make and store the identity when there is none");

    CLI::App* cookie =
        addCommand(app, "cookie",
                   "the storage server's last cookie, from the jar.  Changes nothing: a\n"
                   "jar without one shows 0, which the module's first call stores",
                   [](Tool& tool) { showCookie(tool); });
    auto value = std::make_shared<int32_t>(0);
    CLI::App* setCommand = addCommand(*cookie, "set", "store a new last cookie in the jar",
                                      [value](Tool& tool) { setCookie(tool, *value); });
    setCommand->add_option("N", *value, "the cookie, a signed 32-bit number")->required();

    addCommand(app, "url",
               "the local configuration URL, from the system directory's zul.ini as the module\n"
               "reads it.  Changes nothing",
               [](Tool& tool) { localUrl(tool); });
}

}  // namespace vkstool
