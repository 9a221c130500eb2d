// String resources: texts that a component's section in the merged
// registration file holds under a resource name.  The caller names the
// component by its file; every component registered for that file is a
// candidate, in the order of the component list.  With a separator, the
// texts of all of them are joined; without one, only the first candidate is
// asked, whether it holds the resource or not.
//
// The file is read afresh on every call into a handle of the call's own, so
// no lock is needed and what is answered is the file as it is on disk now.

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "foundation/osdep/path.h"
#include "foundation/osdep/text_conversion.h"
#include "foundation/string_base.h"
#include "frame/entry_frame.h"
#include "frame/system_paths.h"
#include "frame/trace.h"
#include "ini/ini.h"
#include "registrar/didevur/registration_layout.h"
#include "vksutils/vksutils.h"

namespace {

using zq::vyn::NarrowString;
using zq::vyn::WideString;
namespace path = zq::vyn::osdep::path;
using vks_registration::k_ComponentsSection;
using vks_registration::k_FileNameKey;
using vks_registration::k_PreviousInstallationFolder;
using vks_registration::k_PreviousInstallationMarker;
using vks_registration::k_RegistrationFileName;

// A component's "FileName" is read into a buffer of this many bytes; a longer
// name is cut, and only what fits takes part in the comparison.
constexpr uint32_t k_FileNameCapacity = 260;

constexpr char k_NoPathMessage[] = "Could not get path to ZUL in getstringresourceimpl\n";

// Writes a warning from the given line of this file.
__attribute__((format(printf, 2, 3))) void traceWarning(int32_t line, const char* format, ...) {
    char message[k_TraceLineCapacity];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    TraceMessage(TRACE_WARNING, VKS_SOURCE_FILE, line, message);
}

// The document of one call, disposed of however the call ends.
struct CallDocument {
    IniHandle* handle;
    explicit CallDocument(IniHandle* h) : handle(h) {}
    ~CallDocument() { IniDispose(handle); }
    CallDocument(const CallDocument&) = delete;
    CallDocument& operator=(const CallDocument&) = delete;
};

// An answer of the INI library that says memory ran out ends the call with
// E_OUTOFMEMORY (through the entry frame): passing over what could not be
// read would report success with a text that lacks a part.
int32_t unlessOutOfMemory(int32_t answer) {
    if (answer == IniErrNoMemory) throw std::bad_alloc();
    return answer;
}

// The text after the last "/", all of it when it holds none.
const char* nameAfterLastSlash(const char* text) {
    const char* slash = strrchr(text, '/');
    return slash ? slash + 1 : text;
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upperAscii(*a) != upperAscii(*b)) return false;
    }
    return *a == *b;
}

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

// The texts found so far, joined by the separator.  Only the first limit - 1
// characters are ever handed out, so nothing beyond them is kept.
class JoinedText {
public:
    explicit JoinedText(int32_t limit) : m_capacity(static_cast<size_t>(limit) - 1) {}

    bool empty() const { return m_empty; }
    const std::string& text() const { return m_text; }

    void add(const char* separator, const char* piece) {
        if (!m_empty && separator != nullptr) keep(separator);
        keep(piece);
        if (*piece != '\0') m_empty = false;
    }

private:
    void keep(const char* piece) {
        const size_t room = m_capacity - m_text.size();
        m_text.append(piece, strnlen(piece, room));
    }

    size_t m_capacity;
    std::string m_text;
    // Whether any character was found, including those beyond the limit.
    bool m_empty = true;
};

// Walks the component list of the document and collects the resource from
// the components registered for the file.  S_OK when at least one text was
// found, else E_FAIL.
HRESULT collectResource(IniHandle* document, const char* separator, const char* componentFile,
                        const char* resourceName, JoinedText& joined) {
    if (!IniSectionExists(document, k_ComponentsSection)) {
        traceWarning(__LINE__, "Warning: There should always be %s", k_ComponentsSection);
        return E_FAIL;
    }
    HRESULT result = E_FAIL;
    const char* wantedName = nameAfterLastSlash(componentFile);
    const int32_t count = IniGetNumEntries(document, k_ComponentsSection);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniGetEntryName(document, k_ComponentsSection, position, &section) != 1) continue;
        if (!IniSectionExists(document, section)) {
            traceWarning(__LINE__,
                         "Warning: %s section has component %s but no section for this "
                         "component in vks.vkr file",
                         k_ComponentsSection, section);
            continue;
        }
        if (!IniEntryExists(document, section, k_FileNameKey)) continue;
        char fileName[k_FileNameCapacity];
        const int32_t read = unlessOutOfMemory(
            IniGetStringBuffer(document, section, k_FileNameKey, fileName, sizeof fileName));
        if (read != 1) {
            traceWarning(__LINE__, "Warning: Could not read file name from section %s, result = %d",
                         section, static_cast<int>(read));
            continue;
        }
        if (!equalIgnoringAsciiCase(nameAfterLastSlash(fileName), wantedName)) continue;

        if (IniEntryExists(document, section, resourceName)) {
            const char* text = nullptr;
            if (unlessOutOfMemory(IniGetString(document, section, resourceName, &text)) == 1) {
                joined.add(separator, text);
                result = S_OK;
            } else {
                traceWarning(__LINE__,
                             "Warning: Could not get string resource %s from section %s, "
                             "result = %d",
                             resourceName, section, 0);
            }
        }
        if (separator == nullptr) break;
    }
    return result;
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
    unlessOutOfMemory(IniReadFile(document.handle, registrationFile->c_str()));

    JoinedText joined(limit);
    const HRESULT found = collectResource(document.handle, separator, narrowFile.get(),
                                          narrowResource.get(), joined);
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
                                        const WCHAR* resourceName, char** result,
                                        int32_t limit) {
    if (result == nullptr || componentFile == nullptr || resourceName == nullptr) {
        return E_POINTER;
    }
    if (limit < 1) return E_INVALIDARG;
    return vksGuarded([&] {
        return getStringResource(separator, componentFile, resourceName, result, limit);
    });
}
