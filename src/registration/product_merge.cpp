#include "registration/product_merge.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "foundation/osdep/path.h"
#include "foundation/guid_text.h"
#include "foundation/trace_sink.h"
#include "registration/contents_index.h"
#include "registration/contents_walk.h"
#include "registration/document_sets.h"
#include "registration/owned_ini_handle.h"
#include "registration/product_component_checks.h"
#include "registration/product_digest.h"
#include "registration/product_files.h"
#include "registration/registration_keys.h"
#include "registration/registration_layout.h"
#include "registration/registration_stamp.h"
#include "registration/section_entries.h"

namespace vks_registration {

namespace path = zq::vyn::osdep::path;
using zq::vyn::NarrowString;
using zq::vyn::WideString;
using zq::vyn::osdep::Timestamp128;

namespace {

bool equalsNoCase(const char* a, const char* b) { return IniCompareNoCase(a, b) == 0; }

constexpr char k_NotMergedFormat[] =
    "Error: Product registration file %s is not merged: %s, result = %d; what it brought "
    "before stays";
constexpr char k_ComponentNotRecordedFormat[] =
    "Warning: Component %s cannot be recorded in VKRContentsSection";

// A product document read from its file; disposed with the object.
class ProductDocument {
public:
    // A product that could not be read for want of memory is no damaged
    // file, and raises std::bad_alloc.
    explicit ProductDocument(const char* productPath) : m_handle(IniNew(1)) {
        if (!m_handle) throw std::bad_alloc();
        m_result = vks_registration::unlessOutOfMemory(IniReadFile(m_handle.get(), productPath));
    }

    IniHandle* handle() const { return m_handle.get(); }
    int32_t result() const { return m_result; }

    const char* damage() const { return productDamage(m_result, m_handle.get()); }

private:
    OwnedIniHandle m_handle;
    int32_t m_result;
};

void traceNotMerged(const char* productPath, const char* reason, int32_t result) {
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, k_NotMergedFormat, productPath, reason,
             static_cast<int>(result));
    VKS_SINK_TRACE(TRACE_ERROR, message);
}

// What the document records of a product file, against the file as it is.
struct RecordedProduct {
    // The stamp recorded equals the file's.
    bool stampMatches = false;
    // A digest is recorded beside that stamp.
    bool hasDigest = false;
    char digest[k_StampValueLimit + 1] = "";
};

RecordedProduct recordedProduct(IniHandle* registration, const char* key,
                                const RegistrationStamp& stamp) {
    RecordedProduct recorded;
    char stored[k_StampValueLimit + 1];
    recorded.stampMatches =
        IniGetStringBuffer(registration, k_RegistrationSection, key, stored, sizeof stored) == 1 &&
        storedStampMatches(stored, stamp);
    recorded.hasDigest = recorded.stampMatches &&
                         IniGetStringBuffer(registration, k_DigestSection, key, recorded.digest,
                                            sizeof recorded.digest) == 1;
    return recorded;
}

// Drops the braces of an identifier written in the 38-character text form.
void stripIdentifierBraces(char* value) {
    const size_t length = strlen(value);
    if (length == zq::vyn::k_GuidTextLength && value[0] == '{' && value[length - 1] == '}') {
        memmove(value, value + 1, length - 2);
        value[length - 2] = '\0';
    }
}

void mergeSection(IniHandle* registration, const char* directory, const char* productPath,
                  IniHandle* product, const char* section, RegistrationSteps& steps,
                  ContentsIndex* index) {
    WideString wideSection(section);
    bool changed = false;
    IniHandle* productHandle = product;
    steps.hasDDChanged(productHandle, wideSection.begin(), changed);

    const bool dictionary = IniEntryExists(product, section, k_SchemaVersionKey) == 1;
    const bool components = equalsNoCase(section, k_ComponentsSection);
    // A product may write contents entries of its own, which are copied as
    // any other section's and must be known to the index as well.
    const bool contents = index != nullptr && equalsNoCase(section, k_ContentsSection);
    forEachSectionEntry(product, section, [&](int32_t, const char* key, char* value) {
        if (!takesProductEntry(section, key, value, productPath)) return;
        if (equalsNoCase(key, k_FileNameKey)) {
            char completed[k_ValueLimit + 1];
            completeFileName(directory, value, dictionary, completed, sizeof completed);
            memcpy(value, completed, sizeof completed);
        } else if (equalsNoCase(key, k_IdentifierKey)) {
            stripIdentifierBraces(value);
        }
        vks_registration::setString(registration, section, key, value);
        if (contents) index->noteStored(key, value);
        if (components) {
            // The walk of the contents section knows names up to its limit
            // only; a longer one would be taken for another component's.
            if (isWritableKey(value) && strlen(value) <= k_ContentsKeyLimit) {
                vks_registration::setString(registration, k_ContentsSection, value, productPath);
                if (index != nullptr) index->noteStored(value, productPath);
            } else {
                traceWarning(k_ComponentNotRecordedFormat, value);
            }
        }
    });
    if (dictionary) {
        vks_registration::setUInt32(registration, section, k_FragmentRegisteredKey,
                                    changed ? k_FragmentMerged : 0);
    }
}

}  // namespace

const char* productDamage(int32_t readResult, IniHandle* product) {
    if (readResult == IniErrUnsupportedEncoding) {
        return "its encoding (UTF-16 or UTF-32) is not one the reader takes";
    }
    if (IniWasReadInPart(readResult)) return "it could not be read to its end";
    if (readResult < 0) return "it cannot be read";
    if (IniGetNumSections(product) == 0) return "it holds no section";
    return nullptr;
}

void completeFileName(const char* directory, const char* value, bool dictionary, char* out,
                      uint32_t size) {
    if (size == 0) return;
    WideString completed(value);
    WideString leaf = path::fileName(completed);
    if (leaf.find(u'.') == WideString::npos) {
        leaf += WideString(dictionary ? k_DictionaryExtension : k_ExpertExtension);
        completed = path::join(path::parent(completed), leaf);
    }
    if (completed.find(u'/') == WideString::npos && completed.find(u'\\') == WideString::npos) {
        completed = WideString(directory) + completed;
    }
    const NarrowString narrow(completed);
    snprintf(out, size, "%s", narrow.c_str());
}

void dropProductContributions(IniHandle* registration, const char* productPath) {
    // Only the product's own entries are kept from the walk: it runs once
    // for every product merged, over the entries of every product.
    std::vector<ContentsEntry> contributions;
    forEachContentsEntry(registration, [&](const ContentsEntry& entry) {
        if (equalsNoCase(entry.path, productPath)) contributions.push_back(entry);
    });
    KeyList removal;
    for (const ContentsEntry& entry : contributions) {
        IniRemoveSection(registration, entry.name);
        IniRemoveEntry(registration, k_ComponentsSection, entry.name);
        collectContentsKeys(registration, entry.first, entry.last, removal);
    }
    removeContentsKeys(registration, removal);
}

void mergeProductDocument(IniHandle* registration, const char* directory, const char* productPath,
                          IniHandle* product, RegistrationSteps& steps, ContentsIndex* index,
                          IdentifierOwners* owners) {
    const int32_t count = IniGetNumSections(product);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniGetSectionName(product, position, &section) != 1) continue;
        if (isSectionOfRefusedComponent(product, section)) continue;
        mergeSection(registration, directory, productPath, product, section, steps, index);
    }
    warnOfUnregistrableComponents(registration, product, productPath, owners);
}

ProductMergeOutcome mergeProduct(RegistrationDocument& document, const WideString& productPath,
                                 const Timestamp128& lastWrite, RegistrationSteps& steps,
                                 ContentsIndex& index, IdentifierOwners* owners) {
    IniHandle* registration = document.handle();
    const NarrowString key(productPath);
    const RegistrationStamp stamp = stampOf(lastWrite);
    const bool settled = stampIsSettled(lastWrite, currentSecond());
    const RecordedProduct recorded = recordedProduct(registration, key.c_str(), stamp);
    if (recorded.stampMatches && !recorded.hasDigest) return {};

    // Taken before the file is read as a document: a change in between
    // then shows as a digest that differs at the next construction.
    char digest[k_DigestTextLength + 1] = "";
    const bool digested = (recorded.hasDigest || !settled) && productDigest(key.c_str(), digest);
    if (recorded.stampMatches && digested && strcmp(digest, recorded.digest) == 0) {
        if (settled) {
            IniRemoveEntry(registration, k_DigestSection, key.c_str());
            steps.writeRegistrationFile();
        }
        return {};
    }

    ProductDocument product(key.c_str());
    const char* damage = product.damage();
    // A recent file whose digest cannot be taken would be recorded by its
    // stamp alone, which cannot tell its next change apart.
    if (damage == nullptr && !settled && !digested) damage = "it cannot be read";
    if (damage != nullptr) {
        traceNotMerged(key.c_str(), damage, product.result());
        return {ProductMergeResult::Damaged, damage};
    }

    index.dropContributions(registration, key.c_str());
    const NarrowString directory(document.directory());
    mergeProductDocument(registration, directory.c_str(), key.c_str(), product.handle(), steps,
                         &index, owners);
    char text[32];
    formatStamp(stamp, text, sizeof text);
    vks_registration::setString(registration, k_RegistrationSection, key.c_str(), text);
    if (settled) {
        IniRemoveEntry(registration, k_DigestSection, key.c_str());
    } else {
        vks_registration::setString(registration, k_DigestSection, key.c_str(), digest);
    }
    steps.writeRegistrationFile();
    return {ProductMergeResult::Merged, nullptr};
}

HRESULT updateRegistrationFile(RegistrationDocument& document, RegistrationSteps& steps) {
    const ProductListing listing(document.directory());
    const ListingLent lent(document, listing);
    ContentsIndex index;
    IdentifierOwners owners;
    for (const ProductFile& product : listing.products()) {
        const NarrowString key(product.path);
        if (!isWritableKey(key.c_str())) {
            traceWarning(
                "Warning: Product registration file %s skipped: its name cannot be "
                "recorded as a key",
                key.c_str());
            continue;
        }
        mergeProduct(document, product.path, product.lastWrite, steps, index, &owners);
    }
    steps.removeDeletedComponents();
    return S_OK;
}

}  // namespace vks_registration
