#include "registration/product_merge.h"

#include <stdio.h>
#include <string.h>

#include <memory>

#include "foundation/osdep/path.h"
#include "foundation/guid_text.h"
#include "foundation/trace_sink.h"
#include "registration/contents_index.h"
#include "registration/contents_walk.h"
#include "registration/document_sets.h"
#include "registration/owned_ini_handle.h"
#include "registration/product_component_checks.h"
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

// A product document read from its file; disposed with the object.
class ProductDocument {
public:
    // A product that could not be read for want of memory is no unreadable
    // file: recording its stamp would keep it from ever being merged, so
    // running out of memory raises std::bad_alloc.
    explicit ProductDocument(const char* productPath) : m_handle(IniNew(1)) {
        if (!m_handle) throw std::bad_alloc();
        m_result = vks_registration::unlessOutOfMemory(IniReadFile(m_handle.get(), productPath));
    }

    // Null unless the whole file was read: a file cut short by a read error
    // is not merged half.
    IniHandle* handle() const { return m_result >= 0 ? m_handle.get() : nullptr; }
    int32_t result() const { return m_result; }

private:
    OwnedIniHandle m_handle;
    int32_t m_result;
};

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
        if (fitsRegistrationLine(key, value)) {
            vks_registration::setString(registration, section, key, value);
            if (contents) index->noteStored(key, value);
        } else {
            traceWarning("Warning: Entry %s is too long for the registration file; skipped", key);
        }
        if (components) {
            if (isWritableKey(value) && fitsRegistrationLine(value, productPath)) {
                vks_registration::setString(registration, k_ContentsSection, value, productPath);
                if (index != nullptr) index->noteStored(value, productPath);
            } else {
                traceWarning("Warning: Component %s cannot be recorded in VKRContentsSection", value);
            }
        }
    });
    if (dictionary) {
        vks_registration::setUInt32(registration, section, k_FragmentRegisteredKey,
                     changed ? k_FragmentMerged : 0);
    }
}

}  // namespace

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

void mergeProductDocument(IniHandle* registration, const char* directory,
                          const char* productPath, IniHandle* product, RegistrationSteps& steps,
                          ContentsIndex* index) {
    const int32_t count = IniGetNumSections(product);
    for (int32_t position = 1; position <= count; ++position) {
        const char* section = nullptr;
        if (IniGetSectionName(product, position, &section) != 1) continue;
        if (isSectionOfRefusedComponent(product, section)) continue;
        mergeSection(registration, directory, productPath, product, section, steps, index);
    }
    warnOfUnregistrableComponents(registration, product, productPath);
}

bool mergeProduct(RegistrationDocument& document, const WideString& productPath,
                  const Timestamp128& lastWrite, RegistrationSteps& steps,
                  ContentsIndex& index) {
    IniHandle* registration = document.handle();
    const NarrowString key(productPath);
    const RegistrationStamp stamp = stampOf(lastWrite);

    char stored[k_StampValueLimit + 1];
    if (IniGetStringBuffer(registration, k_RegistrationSection, key.c_str(), stored,
                           sizeof stored) == 1 &&
        storedStampMatches(stored, stamp)) {
        return false;
    }

    index.dropContributions(registration, key.c_str());
    const int64_t readSecond = currentSecond();
    {
        ProductDocument product(key.c_str());
        if (product.handle() != nullptr) {
            const NarrowString directory(document.directory());
            mergeProductDocument(registration, directory.c_str(), key.c_str(), product.handle(),
                                 steps, &index);
        } else {
            char message[k_TraceLineCapacity];
            snprintf(message, sizeof message,
                     "Warning: Could not read product registration file %s, result = %d",
                     key.c_str(), static_cast<int>(product.result()));
            VKS_SINK_TRACE(TRACE_WARNING, message);
        }
    }

    char text[32];
    formatStamp(stamp, text, sizeof text);
    if (!stampIsSettled(lastWrite, readSecond)) {
        IniRemoveEntry(registration, k_RegistrationSection, key.c_str());
    } else if (fitsRegistrationLine(key.c_str(), text)) {
        vks_registration::setString(registration, k_RegistrationSection, key.c_str(), text);
    } else {
        // Without its stamp the product is merged again at every
        // construction, which costs a write; with it no write would succeed.
        traceWarning("Warning: Product registration file %s has too long a name for its time "
                     "stamp to be recorded",
                     key.c_str());
    }
    steps.writeRegistrationFile();
    return true;
}

HRESULT updateRegistrationFile(RegistrationDocument& document, RegistrationSteps& steps) {
    std::unique_ptr<ContentsIndex> index;
    for (const ProductFile& product : findProductFiles(document.directory())) {
        const NarrowString key(product.path);
        if (!isWritableKey(key.c_str())) {
            traceWarning("Warning: Product registration file %s skipped: its name cannot be "
                         "recorded as a key",
                         key.c_str());
            continue;
        }
        // Made for the first product that is merged: an unchanged
        // construction has no use for it.
        if (!index) index = std::make_unique<ContentsIndex>(document.handle());
        mergeProduct(document, product.path, product.lastWrite, steps, *index);
    }
    steps.removeDeletedComponents();
    return S_OK;
}

}  // namespace vks_registration
