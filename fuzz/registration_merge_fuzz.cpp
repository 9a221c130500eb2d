// Merges an arbitrary product registration file into an arbitrary
// registration file, driving the merge directly (no directory, no files).
//
// The input is split at the first "\n%%\n": the registration file before
// it, the product file after it.  Checked on every input:
// - the merge never makes the document unwritable: when the registration
//   file could be written before, the merged one can be written too (a
//   product entry the line width cannot hold would stop every later write);
// - the merged document, written and read again, has no malformed line when
//   the registration file had none;
// - merging the same product once more changes nothing further: the second
//   and third merges leave the same document (when the registration file
//   repeats no section and no key of "VKRContentsSection" or
//   "ZULComponents": removals go by name, and a repeated name loses one copy
//   per merge);
// - dropping a product's contributions through the index of the contents
//   section leaves the document that the walk of the section leaves, merge
//   after merge (when no name is repeated, as above);
// - a string resource collected from the held document, through the index
//   of component files and by the walk, equals the one collected from the
//   document written and read back, whenever the document reads back as it
//   was written, entry for entry (continuation runs, escapes and cut values
//   included);
// - the walk of the contents section and the removal of the components of
//   products that are gone run over whatever the merge left.
// Memory errors, leaks and undefined behaviour are the sanitizers' to find.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ini/ini.h"
#include "registration/deleted_components.h"
#include "registration/fragment_flags.h"
#include "registration/product_merge.h"
#include "registration/registration_document.h"
#include "registration/registration_steps.h"
#include "registration/string_resource_collector.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "registration_merge_fuzz: %s\n", what);
        abort();
    }
}

struct MemorySource {
    const char* data;
    size_t size;
    size_t offset;
};

int32_t readMemory(void* source, uint32_t count, uint32_t* bytesRead, char* buffer) {
    MemorySource* memory = static_cast<MemorySource*>(source);
    const size_t n = std::min<size_t>(count, memory->size - memory->offset);
    memcpy(buffer, memory->data + memory->offset, n);
    memory->offset += n;
    *bytesRead = static_cast<uint32_t>(n);
    return 0;
}

void readInto(IniHandle* handle, const char* data, size_t size) {
    MemorySource source{data, size, 0};
    LineFile* lines = LineFileNew(readMemory, &source);
    if (lines == nullptr) return;
    IniRead(handle, IniLineFileInputFunction, lines);
    LineFileDispose(lines);
}

int32_t appendLine(void* sink, const char* text) {
    std::string* out = static_cast<std::string*>(sink);
    *out += text;
    *out += "\r\n";
    return 0;
}

// The bytes the document would be written as, or the writer's error.
int32_t written(IniHandle* handle, std::string& out) {
    out.clear();
    return IniWrite(handle, appendLine, &out);
}

// The merge's steps without a file: writes go nowhere.
class MemorySteps : public vks_registration::DocumentSteps {
public:
    using DocumentSteps::DocumentSteps;
    void writeRegistrationFile() override {}
};

// Whether written bytes read back without a malformed line.  A value the
// reader can already not read back (an unquoted value split where a piece
// is nothing but blanks) is the writer's, and comes from the registration
// file itself, so only what the merge adds is held against it.
bool readsBackWhole(const std::string& bytes) {
    IniHandle* reread = IniNew(1);
    if (reread == nullptr) return true;
    readInto(reread, bytes.data(), bytes.size());
    const bool whole = IniGetFirstErrorLine(reread) == -1;
    IniDispose(reread);
    return whole;
}

// Whether a section of a sorted document holds two entries of the same key.
bool repeatsKeys(const IniHandle* handle, const char* section) {
    const int32_t entries = IniGetNumEntries(handle, section);
    const char* previous = nullptr;
    for (int32_t position = 1; position <= entries; ++position) {
        const char* key = nullptr;
        IniGetEntryName(handle, section, position, &key);
        if (previous != nullptr && IniCompareNoCase(previous, key) == 0) return true;
        previous = key;
    }
    return false;
}

// Whether a sorted document holds two sections of the same name, or two
// entries of the same key in one of the sections the merge removes entries
// from by name.
bool repeatsNames(const IniHandle* handle) {
    const int32_t count = IniGetNumSections(handle);
    const char* previous = nullptr;
    for (int32_t position = 1; position <= count; ++position) {
        const char* name = nullptr;
        IniGetSectionName(handle, position, &name);
        if (previous != nullptr && IniCompareNoCase(previous, name) == 0) return true;
        previous = name;
    }
    return repeatsKeys(handle, "VKRContentsSection") || repeatsKeys(handle, "ZULComponents");
}

struct Collected {
    HRESULT result;
    std::string text;
    bool operator==(const Collected& other) const {
        return result == other.result && text == other.text;
    }
};

template <typename Collect>
Collected collected(int32_t limit, Collect&& collect) {
    vks_registration::CollectedText text(limit);
    const HRESULT result = collect(text);
    return Collected{result, text.text()};
}

// Whether two documents hold the same sections and keys at the same places.
// Bytes that read back as they were written can still hold another
// document: entries that look like the pieces of a continuation run ("x
// Line0001") are written as they are and joined when read, so the read-back
// document has one entry where the held one has several.
bool sameEntries(const IniHandle* a, const IniHandle* b) {
    const int32_t sections = IniGetNumSections(a);
    if (sections != IniGetNumSections(b)) return false;
    for (int32_t s = 1; s <= sections; ++s) {
        const char* nameA = nullptr;
        const char* nameB = nullptr;
        if (IniGetSectionName(a, s, &nameA) != 1 || IniGetSectionName(b, s, &nameB) != 1 ||
            strcmp(nameA, nameB) != 0) {
            return false;
        }
        const int32_t entries = IniGetNumEntries(a, nameA);
        if (entries != IniGetNumEntries(b, nameB)) return false;
        for (int32_t e = 1; e <= entries; ++e) {
            const char* keyA = nullptr;
            const char* keyB = nullptr;
            if (IniGetEntryName(a, nameA, e, &keyA) != 1 ||
                IniGetEntryName(b, nameB, e, &keyB) != 1 || strcmp(keyA, keyB) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Every component file the document names, asked for two of its section's
// keys with and without a separator and at three limits, from the held
// document and from the one read back.
void checkCollection(IniHandle* held, IniHandle* readBack) {
    const vks_registration::ComponentFileIndex index(held);
    const int32_t count = IniGetNumEntries(held, "ZULComponents");
    for (int32_t position = 1; position <= count && position <= 16; ++position) {
        const char* section = nullptr;
        if (IniGetEntryName(held, "ZULComponents", position, &section) != 1) continue;
        const std::string name = section;
        char file[300];
        if (IniGetStringBuffer(held, name.c_str(), "FileName", file, sizeof file) != 1) continue;
        const char* firstKey = nullptr;
        std::string resource = "BINDING_CLASSES";
        if (IniGetEntryName(held, name.c_str(), 1, &firstKey) == 1) resource = firstKey;
        for (const char* key : {"BINDING_CLASSES", resource.c_str()}) {
            for (const char* separator : {static_cast<const char*>(nullptr), ":"}) {
                for (int32_t limit : {1, 3, 1024}) {
                    const Collected fromIndex = collected(limit, [&](auto& text) {
                        return index.collect(separator, file, key, text);
                    });
                    const Collected fromWalk = collected(limit, [&](auto& text) {
                        return vks_registration::collectStringResource(held, separator, file, key,
                                                                       text);
                    });
                    const Collected fromFile = collected(limit, [&](auto& text) {
                        return vks_registration::collectStringResource(readBack, separator, file,
                                                                       key, text);
                    });
                    check(fromIndex == fromWalk,
                          "the index of component files collects another text");
                    check(fromWalk == fromFile,
                          "the held document collects another text than the file read back");
                }
            }
        }
    }
}

const char k_Directory[] = "/c/zq-rt/system/";
const char k_Product[] = "/c/zq-rt/system/fuzz.vkr";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::string all(text, size);
    const size_t split = all.find("\n%%\n");
    const std::string registrationText = split == std::string::npos ? all : all.substr(0, split);
    const std::string productText = split == std::string::npos ? "" : all.substr(split + 4);

    vks_registration::RegistrationDocument document(
        zq::vyn::WideString(u"/c/zq-rt/system/vks.vkr"));
    IniHandle* registration = document.handle();
    readInto(registration, registrationText.data(), registrationText.size());
    const bool repeated = repeatsNames(registration);
    std::string before;
    const bool writableBefore = written(registration, before) >= 0;

    IniHandle* product = IniNew(1);
    if (product == nullptr) return 0;
    readInto(product, productText.data(), productText.size());

    // The same merges, dropping through the index of the contents section.
    vks_registration::RegistrationDocument indexed(zq::vyn::WideString(u"/c/zq-rt/system/vks.vkr"));
    readInto(indexed.handle(), registrationText.data(), registrationText.size());

    MemorySteps steps(document);
    MemorySteps indexedSteps(indexed);
    // One index for all three merges, as one construction keeps one for
    // every product it merges: the later drops find what the earlier merges
    // noted.
    vks_registration::ContentsIndex index;
    std::string merged[3];
    for (int round = 0; round < 3; ++round) {
        vks_registration::dropProductContributions(registration, k_Product);
        vks_registration::mergeProductDocument(registration, k_Directory, k_Product, product,
                                               steps);
        const int32_t result = written(registration, merged[round]);
        if (writableBefore) check(result >= 0, "the merge made the document unwritable");

        index.dropContributions(indexed.handle(), k_Product);
        vks_registration::mergeProductDocument(indexed.handle(), k_Directory, k_Product, product,
                                               indexedSteps, &index);
        std::string indexedBytes;
        written(indexed.handle(), indexedBytes);
        if (!repeated) {
            check(indexedBytes == merged[round],
                  "dropping through the index left another document than the walk");
        }
    }

    IniHandle* readBack = IniNew(1);
    if (readBack != nullptr) {
        IniSetUniqueEntries(readBack, 1);
        readInto(readBack, merged[2].data(), merged[2].size());
        std::string again;
        if (written(readBack, again) >= 0 && again == merged[2] &&
            sameEntries(registration, readBack)) {
            checkCollection(registration, readBack);
        }
        IniDispose(readBack);
    }
    if (!repeated) {
        check(merged[1] == merged[2], "merging the same product again changed the document");
    }

    if (writableBefore && readsBackWhole(before)) {
        check(readsBackWhole(merged[2]), "the merged document reads back with a malformed line");
    }

    vks_registration::removeDeletedComponents(registration, steps);
    vks_registration::resetFragmentFlags(registration);
    IniDispose(product);
    return 0;
}
