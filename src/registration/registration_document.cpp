#include "registration/registration_document.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "foundation/osdep/path.h"
#include "foundation/osdep/whole_file.h"
#include "foundation/trace_sink.h"
#include "registration/document_sets.h"
#include "registration/unread_registration_file.h"

namespace vks_registration {

namespace {

constexpr int32_t k_LineWidth = 80;
constexpr char k_LineBreakCharacter = '0';

namespace path = zq::vyn::osdep::path;

// The writer's output function into memory; no exception crosses the
// library.
int32_t appendLine(void* sink, const char* text) {
    std::string& image = *static_cast<std::string*>(sink);
    try {
        for (const char* lineFeed; (lineFeed = strchr(text, '\n')) != nullptr; text = lineFeed + 1) {
            image.append(text, static_cast<size_t>(lineFeed - text)).append("\r\n");
        }
        image.append(text).append("\r\n");
    } catch (const std::bad_alloc&) {
        return IniErrNoMemory;
    }
    return 0;
}

}  // namespace

RegistrationDocument::RegistrationDocument(const zq::vyn::WideString& path)
    : m_handle(IniNew(1)), m_path(path), m_narrowPath(path) {
    if (m_handle == nullptr) throw std::bad_alloc();
    IniSetUniqueEntries(handle(), 1);
    IniSetOutputOptions(handle(), k_LineWidth, k_LineBreakCharacter, 0, 0);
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
        m_heldImage.reset();
        return true;
    }
    if (!mayWriteOver()) return false;
    const int32_t result = IniWriteFile(handle(), m_narrowPath.c_str());
    if (result >= 0) return true;
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message,
             "Error: Could not write registration file %s: %s, result = %d",
             m_narrowPath.c_str(), describeWriteFailure(result), static_cast<int>(result));
    VKS_SINK_TRACE(TRACE_ERROR, message);
    return false;
}

void RegistrationDocument::holdWrites() {
    m_held = true;
    m_behind = false;
    m_heldImage.reset();
}

void RegistrationDocument::keepHeldImage() {
    if (!m_held || !m_behind || m_heldImage) return;
    auto image = std::make_unique<std::string>();
    // The bytes the file writer writes: each line, and each line feed within
    // one, ended by CR LF; the registration file has no byte-order mark.
    const int32_t result = unlessOutOfMemory(IniWrite(handle(), appendLine, image.get()));
    // A document the writer refuses is refused at the final write as well.
    if (result >= 0) m_heldImage = std::move(image);
}

void RegistrationDocument::releaseWrites() {
    m_held = false;
    if (!m_behind) return;
    m_behind = false;
    if (m_heldImage) {
        const std::unique_ptr<std::string> image = std::move(m_heldImage);
        writeImage(*image);
    } else {
        write();
    }
}

void RegistrationDocument::dropHeldWrites() {
    m_held = false;
    m_behind = false;
    m_heldImage.reset();
}

bool RegistrationDocument::mayWriteOver() const {
    if (m_mayWriteOver) return true;
    traceUnreadRegistrationFileNotWritten(m_narrowPath.c_str());
    return false;
}

bool RegistrationDocument::writeImage(const std::string& image) {
    if (!mayWriteOver()) return false;
    if (replaceFileWith(m_narrowPath.c_str(), image.data(), image.size())) return true;
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, "Error: Could not write registration file %s: %s",
             m_narrowPath.c_str(),
             "the file could not be replaced (read-only file or directory, or disk full?)");
    VKS_SINK_TRACE(TRACE_ERROR, message);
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
