// The registration file as construction wrote it when it wrote the whole
// file after each product it merged and after each expert file name it
// completed, dropping a product's earlier contributions by a walk of the
// contents section: the reference that the registrar's one write per
// construction is held against.  It runs on the document alone, over the
// product files of the document's directory; the file must exist (a
// registrar constructed on an empty directory gives it its defaults).
//
// For the unit tests of the registrar, which link the module's objects.
#ifndef VKS_TESTS_SUPPORT_REFERENCE_CONSTRUCTION_H
#define VKS_TESTS_SUPPORT_REFERENCE_CONSTRUCTION_H

#include <string.h>

#include <string>
#include <vector>

#include "foundation/osdep/path.h"
#include "ini/ini.h"
#include "registration/deleted_components.h"
#include "registration/product_merge.h"
#include "registration/registration_document.h"
#include "registration/registration_keys.h"
#include "registration/registration_layout.h"
#include "registration/registration_stamp.h"
#include "registration/registration_steps.h"
#include "system_paths/system_paths.h"

namespace vks_test {

namespace reference_detail {

namespace layout = vks_registration;
namespace path = zq::vyn::osdep::path;

// One product, merged and written at once, as the merge did it.
inline void mergeAndWrite(layout::RegistrationDocument& document,
                          const zq::vyn::WideString& product, layout::RegistrationSteps& steps) {
    IniHandle* registration = document.handle();
    const zq::vyn::NarrowString key(product);
    const layout::RegistrationStamp stamp = layout::stampOf(path::lastWriteTime(product));
    char stored[layout::k_StampValueLimit + 1];
    if (IniGetStringBuffer(registration, layout::k_RegistrationSection, key.c_str(), stored,
                           sizeof stored) == 1 &&
        layout::storedStampMatches(stored, stamp)) {
        return;
    }
    layout::dropProductContributions(registration, key.c_str());
    IniHandle* read = IniNew(1);
    if (IniReadFile(read, key.c_str()) >= 0) {
        const zq::vyn::NarrowString directory(document.directory());
        layout::mergeProductDocument(registration, directory.c_str(), key.c_str(), read, steps);
    }
    IniDispose(read);
    char text[32];
    layout::formatStamp(stamp, text, sizeof text);
    IniSetString(registration, layout::k_RegistrationSection, key.c_str(), text);
    document.write();
}

// The component reader's completion of an expert's bare file name, each
// followed by a write.
inline void completeAndWrite(layout::RegistrationDocument& document) {
    IniHandle* registration = document.handle();
    std::vector<std::string> names;
    const int32_t count = IniGetNumEntries(registration, layout::k_ComponentsSection);
    for (int32_t position = 1; position <= count; ++position) {
        const char* name = nullptr;
        if (IniGetEntryName(registration, layout::k_ComponentsSection, position, &name) == 1) {
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        const char* section = name.c_str();
        if (IniEntryExists(registration, section, layout::k_SchemaVersionKey) == 1) continue;
        char fileName[260];
        IniGetStringBuffer(registration, section, layout::k_FileNameKey, fileName, sizeof fileName);
        if (fileName[0] == '\0' || strpbrk(fileName, "/\\") != nullptr) continue;
        const std::string completed = std::string(k_SystemDirectory) + fileName;
        IniSetString(registration, section, layout::k_FileNameKey, completed.c_str());
        document.write();
    }
}

}  // namespace reference_detail

// One construction's writes of the registration file at path, the old way.
inline void referenceConstruction(const zq::vyn::WideString& registrationPath) {
    namespace layout = vks_registration;
    namespace path = zq::vyn::osdep::path;
    layout::RegistrationDocument document(registrationPath);
    if (document.read() < 0) return;
    layout::DocumentSteps steps(document);
    const zq::vyn::WideString& directory = document.directory();
    for (const zq::vyn::WideString& listed :
         path::findFiles(directory + layout::k_ProductFilePattern)) {
        const zq::vyn::WideString full = path::isAbsolute(listed) ? listed : directory + listed;
        if (full == directory + layout::k_RegistrationFileNameWide) continue;
        if (!layout::isWritableKey(zq::vyn::NarrowString(full).c_str())) continue;
        reference_detail::mergeAndWrite(document, full, steps);
    }
    layout::removeDeletedComponents(document.handle(), steps);
    reference_detail::completeAndWrite(document);
}

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_REFERENCE_CONSTRUCTION_H
