// String resources: texts that a component's section in the merged
// registration file holds under a resource name, collected by the rules of
// registration/string_resource_collector.h.
//
// The file is read afresh on every call into a handle of the call's own, so
// no lock is needed and what is answered is the file as it is on disk now.

#include <string.h>

#include <memory>
#include <new>
#include <optional>

#include "foundation/osdep/path.h"
#include "foundation/osdep/text_conversion.h"
#include "foundation/string_base.h"
#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "ini/ini.h"
#include "registration/document_sets.h"
#include "registration/registration_layout.h"
#include "registration/string_resource_collector.h"
#include "system_paths/system_paths.h"
#include "vksutils/vksutils.h"

namespace {

using zq::vyn::NarrowString;
using zq::vyn::WideString;
namespace path = zq::vyn::osdep::path;
using vks_registration::k_PreviousInstallationFolder;
using vks_registration::k_PreviousInstallationMarker;
using vks_registration::k_RegistrationFileName;

constexpr char k_NoPathMessage[] = "Could not get path to ZUL in getstringresourceimpl\n";

// The document of one call, disposed of however the call ends.
struct CallDocument {
    IniHandle* handle;
    explicit CallDocument(IniHandle* h) : handle(h) {}
    ~CallDocument() { IniDispose(handle); }
    CallDocument(const CallDocument&) = delete;
    CallDocument& operator=(const CallDocument&) = delete;
};

// The registration file that describes a component file: that of the
// previous installation for a file of it, else the system directory's.
// Raises std::bad_alloc when the path cannot be built.
NarrowString registrationFileFor(const char* componentFile) {
    WideString directory(k_SystemDirectoryNoSlash);
    if (strstr(componentFile, k_PreviousInstallationMarker) != nullptr) {
        directory = path::join(directory, WideString(k_PreviousInstallationFolder));
    }
    path::addTrailingSlash(directory);
    directory.append(WideString(k_RegistrationFileName));
    return NarrowString(directory);
}

HRESULT getStringResource(const char* separator, const WCHAR* componentFile,
                          const WCHAR* resourceName, char** result, int32_t limit) {
    CallDocument document(IniNew(1));
    if (document.handle == nullptr) return E_FAIL;
    IniSetUniqueEntries(document.handle, 1);

    const char* locale = zq::vyn::osdep::k_DefaultLocale;
    std::unique_ptr<char[]> narrowFile(zq::vyn::osdep::WideToAnsi(componentFile, locale));
    std::unique_ptr<char[]> narrowResource(zq::vyn::osdep::WideToAnsi(resourceName, locale));

    std::optional<NarrowString> registrationFile;
    try {
        registrationFile.emplace(registrationFileFor(narrowFile.get()));
    } catch (const std::bad_alloc&) {
        VKS_TRACE(TRACE_ERROR, k_NoPathMessage);
        return E_FAIL;
    }
    // A file that cannot be read leaves the document empty, which the walk
    // reports as a missing component list; one read in part for want of
    // memory is no answer at all.
    vks_registration::unlessOutOfMemory(IniReadFile(document.handle, registrationFile->c_str()));

    vks_registration::CollectedText joined(limit);
    const HRESULT found = vks_registration::collectStringResource(
        document.handle, separator, narrowFile.get(), narrowResource.get(), joined);
    if (!joined.empty()) {
        // The caller is handed a block of the length limit, as it asked.
        char* copy = static_cast<char*>(vksAlloc(static_cast<uint32_t>(limit)));
        if (copy == nullptr) return E_OUTOFMEMORY;
        memcpy(copy, joined.text().data(), joined.text().size());
        copy[joined.text().size()] = '\0';
        *result = copy;
    }
    return found;
}

}  // namespace

// The length limit counts the terminator, so it must leave room for it.
extern "C" HRESULT vksGetStringResource(const char* separator, const WCHAR* componentFile,
                                        const WCHAR* resourceName, char** result, int32_t limit) {
    if (result == nullptr || componentFile == nullptr || resourceName == nullptr) {
        return E_POINTER;
    }
    if (limit < 1) return E_INVALIDARG;
    return vksGuarded(
        [&] { return getStringResource(separator, componentFile, resourceName, result, limit); });
}
