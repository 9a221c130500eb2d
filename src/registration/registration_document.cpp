#include "registration/registration_document.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "foundation/osdep/path.h"
#include "foundation/trace_sink.h"
#include "registration/document_sets.h"
#include "registration/unread_registration_file.h"

namespace vks_registration {

namespace {

constexpr int32_t k_LineWidth = 80;
constexpr char k_LineBreakCharacter = '0';

namespace path = zq::vyn::osdep::path;

}  // namespace

RegistrationDocument::RegistrationDocument(const zq::vyn::WideString& path)
    : m_handle(IniNew(1)), m_path(path), m_narrowPath(path) {
    if (m_handle == nullptr) throw std::bad_alloc();
    IniSetUniqueEntries(handle(), 1);
    IniSetOutputOptions(handle(), k_LineWidth, k_LineBreakCharacter, 0, 0);
    // Its readers take lines of any length; refusing an entry whose key
    // leaves no room for a piece would keep every later change from the
    // disk, or leave the entry out.
    IniSetLongKeysWhole(handle(), 1);
    m_directory = path::parent(m_path);
    if (!m_directory.empty()) path::addTrailingSlash(m_directory);
}

int32_t RegistrationDocument::read() {
    const int32_t result = unlessOutOfMemory(IniReadFile(handle(), m_narrowPath.c_str()));
    if (IniWasReadInPart(result)) m_mayWriteOver = keepUnreadRegistrationFile(m_narrowPath.c_str());
    return result;
}

bool RegistrationDocument::write() {
    if (m_held) {
        m_behind = true;
        return true;
    }
    if (!mayWriteOver()) return false;
    const int32_t result = IniWriteFile(handle(), m_narrowPath.c_str());
    if (result >= 0) return true;
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: Could not write registration file %s: %s, result = %d", m_narrowPath.c_str(),
             describeWriteFailure(result), static_cast<int>(result));
    VKS_SINK_TRACE(TRACE_ERROR, message);
    return false;
}

void RegistrationDocument::holdWrites() {
    m_held = true;
    m_behind = false;
}

void RegistrationDocument::releaseWrites() {
    m_held = false;
    if (!m_behind) return;
    m_behind = false;
    write();
}

void RegistrationDocument::dropHeldWrites() {
    m_held = false;
    m_behind = false;
}

bool RegistrationDocument::mayWriteOver() const {
    if (m_mayWriteOver) return true;
    traceUnreadRegistrationFileNotWritten(m_narrowPath.c_str());
    return false;
}

const char* describeWriteFailure(int32_t result) {
    switch (result) {
        case IniErrOpenWrite:
            return "the file or its temporary copy cannot be created (read-only file or "
                   "directory, or no such directory)";
        case IniErrAccess:
            return "the file cannot be opened for writing";
        case IniErrWrite:
            return "a write or the flush to disk failed (disk full?)";
        case IniErrInvalid:
            return "the new file could not be renamed over the old one";
        case IniErrIO:
            return "the file system gave an unexpected answer";
        case IniErrNoMemory:
            return "out of memory";
        case IniErrLineTooNarrow:
            return "a key is too long for its value to be split over lines";
        case IniErrNoTempName:
            return "no free temporary file name";
        default:
            return "the write failed";
    }
}

}  // namespace vks_registration
