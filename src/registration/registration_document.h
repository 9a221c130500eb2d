// The registration document: the whole registration file held in memory as
// one sorted INI document, with the output options the file is always
// written with (lines of at most 80 characters, long values cut behind a
// "0", an entry whose key leaves no room for a piece written whole on one
// line, no byte-order mark, the file replaced through a temporary file of
// its own directory).  Every change is followed by a write of the whole
// document, so the file on disk always holds a complete document: the old
// one or the new one, never a mixture.
//
// A construction holds its writes back and makes one at its end: merging a
// thousand products then costs one write of the file rather than a thousand,
// and a construction cut short leaves the old file whole, for the next one
// to redo.  The one write leaves the document as the construction ended it,
// every change it made included.
//
// No lock of its own: the registrar that owns it holds its lock around every
// use.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_DOCUMENT_H
#define VKSUTILS_REGISTRATION_REGISTRATION_DOCUMENT_H

#include "foundation/string_base.h"
#include "ini/ini.h"
#include "registration/owned_ini_handle.h"

namespace vks_registration {

class ProductListing;

class RegistrationDocument {
public:
    // An empty document for the file at path (a path of the board).  Raises
    // std::bad_alloc when the document cannot be created.
    explicit RegistrationDocument(const zq::vyn::WideString& path);
    RegistrationDocument(const RegistrationDocument&) = delete;
    RegistrationDocument& operator=(const RegistrationDocument&) = delete;

    IniHandle* handle() const { return m_handle.get(); }
    const zq::vyn::WideString& path() const { return m_path; }
    const zq::vyn::NarrowString& narrowPath() const { return m_narrowPath; }

    // The directory of the file with "/" appended: where product files lie.
    const zq::vyn::WideString& directory() const { return m_directory; }

    // The listing of the product files while a merge runs: it answers
    // whether the files it covers exist (product_files.h).  Null otherwise.
    const ProductListing* productListing() const { return m_productListing; }
    void setProductListing(const ProductListing* listing) { m_productListing = listing; }

    // Reads the file into the document.  0 or the INI library's result code;
    // running out of memory raises std::bad_alloc, as the file may be whole.
    // A file read in part is kept as its ".bad" copy before any write.
    int32_t read();

    // Writes the whole document over the file.  A failure is not answered:
    // the file keeps its previous content, the document keeps the change,
    // and one error line is traced naming the file and the reason.  A file
    // read in part whose copy could not be kept is never written over.
    // Answers whether the write succeeded, for callers that care.  While
    // writes are held, it only notes that the file is behind the document.
    bool write();

    // Holds the writes back until releaseWrites().
    void holdWrites();
    // Ends the hold and makes the one write the held ones call for, if any.
    void releaseWrites();
    // Ends the hold and forgets the held writes (a construction cut short).
    void dropHeldWrites();

private:
    // Whether the file may be written over; traces why not.
    bool mayWriteOver() const;

    OwnedIniHandle m_handle;
    zq::vyn::WideString m_path;
    zq::vyn::NarrowString m_narrowPath;
    zq::vyn::WideString m_directory;
    // False for a file read in part that could not be kept (read()).
    bool m_mayWriteOver = true;
    const ProductListing* m_productListing = nullptr;
    bool m_held = false;
    // A held write was asked for since the hold began.
    bool m_behind = false;
};

// Holds a document's writes for a scope: released by release(), dropped when
// the scope is left by an exception.
// Lends a merge's listing to the document for the length of the merge.
class ListingLent {
public:
    ListingLent(RegistrationDocument& document, const ProductListing& listing)
        : m_document(document) {
        m_document.setProductListing(&listing);
    }
    ~ListingLent() { m_document.setProductListing(nullptr); }
    ListingLent(const ListingLent&) = delete;
    ListingLent& operator=(const ListingLent&) = delete;

private:
    RegistrationDocument& m_document;
};

class HeldWrites {
public:
    explicit HeldWrites(RegistrationDocument& document) : m_document(document) {
        m_document.holdWrites();
    }
    ~HeldWrites() {
        if (!m_released) m_document.dropHeldWrites();
    }
    void release() {
        m_released = true;
        m_document.releaseWrites();
    }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

private:
    RegistrationDocument& m_document;
    bool m_released = false;
};

// What a result code of the INI library's file writer means, in words.
const char* describeWriteFailure(int32_t result);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_DOCUMENT_H
