// Arbitrary wide text as the names the settings functions take from outside:
// a storage name that picks a settings file, a server name that becomes a
// section of the jar, and a connection text that may name an offline
// storage.
//
// Checked on every input: an accepted storage name gives a path of a plain
// file directly in the system directory (the host path is exactly the root,
// the system directory and that file name, so nothing in the name moved it
// elsewhere) whose lock is not the jar's; a refused one gives E_INVALIDARG
// and no path; an accepted server name, saved as a section of the jar,
// reads back as that one section; and the offline-storage marker is found
// exactly where a plain search finds it, with the name that follows it.
//
// Input: pairs of bytes, low byte first, one 16-bit unit each.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/string_base.h"
#include "ini_mgr/dialect/ini_mgr_document.h"
#include "ini_mgr/ini_mgr_lock_name.h"
#include "settings/settings_names.h"
#include "settings/settings_paths.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

using namespace zq::vyn;

constexpr char k_Root[] = "/fuzz-root";
constexpr char k_SystemDirectory[] = "/c/zq-rt/system/";
const std::u16string k_Marker = u"VKSOFFLINESTORAGE=";

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "settings_names_fuzz: %s\n", what);
        abort();
    }
}

std::string narrowed(const WideString& wide) { return std::string(NarrowString(wide).c_str()); }

void checkStorageName(const WCHAR* name) {
    WideString path;
    const HRESULT made = settings::settingsFilePath(1, name, path);
    if (!settings::isAcceptableStorageName(name)) {
        check(made == E_INVALIDARG, "a refused storage name did not give E_INVALIDARG");
        check(path.size() == 0, "a refused storage name gave a path");
        return;
    }
    check(made == S_OK, "an accepted storage name gave no path");
    const std::string target = narrowed(path);
    const std::string file = target.substr(strlen(k_SystemDirectory));
    check(target.compare(0, strlen(k_SystemDirectory), k_SystemDirectory) == 0,
          "the settings file is not in the system directory");
    check(file.size() > 4 && file.find('/') == std::string::npos,
          "the settings file is not a plain file name");
    char host[ZQRT_HOST_PATH_MAX];
    if (zqrtHostPath(target.c_str(), host, sizeof host) == 0) {
        check(std::string(host) == std::string(k_Root) + target,
              "the host path of a settings file left the system directory");
    }
    const std::string jar = narrowed(settings::jarPath());
    check(iniMgrLockName(target.c_str()) != iniMgrLockName(jar.c_str()),
          "a settings file shares the jar's lock");
}

void checkServerName(const WCHAR* name) {
    if (!settings::isAcceptableServerName(name)) return;
    const std::string section = narrowed(WideString(name));
    IniMgrSections jar;
    iniMgrSetEntry(jar[section], "ProcessID", "1", 1, 0);
    const std::string saved = iniMgrWrite(jar);
    IniMgrSections again;
    check(iniMgrRead(saved.data(), saved.size(), again) == S_OK,
          "a server's section does not read back");
    check(again.size() == 1 && again.count(section) == 1,
          "a server's section reads back as another");
}

void checkOfflineMarker(const std::u16string& text) {
    int32_t flag = -1;
    WCHAR untouched[] = u"untouched";
    WCHAR* name = untouched;
    check(vksIsOfflineStorage(text.c_str(), &flag, &name) == S_OK, "vksIsOfflineStorage failed");
    const size_t at = text.find(k_Marker);
    if (at == std::u16string::npos) {
        check(flag == 0 && name == untouched, "a text without the marker named a storage");
        return;
    }
    check(flag == 1 && name != untouched && name != nullptr,
          "a text with the marker named no storage");
    const size_t start = at + k_Marker.size();
    const size_t colon = text.find(u':', start);
    const std::u16string expected =
        text.substr(start, colon == std::u16string::npos ? std::u16string::npos : colon - start);
    check(std::u16string(name) == expected, "the storage name is not the text behind the marker");
    vksFree(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000) return 0;
    static bool s_rooted = false;
    if (!s_rooted) {
        zqrtSetRoot(k_Root);
        s_rooted = true;
    }
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (unit == 0) break;  // the functions take terminated texts
        text.push_back(unit);
    }
    checkStorageName(text.c_str());
    checkServerName(text.c_str());
    checkOfflineMarker(text);
    return 0;
}
