// One construction's worth of merging, without a registrar: the
// registration file read afresh into a document and the product files of
// the system directory merged into it, counting the writes.
#ifndef VKS_TESTS_REGISTRATION_MERGE_RUN_H
#define VKS_TESTS_REGISTRATION_MERGE_RUN_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ini/ini.h"
#include "registration/product_merge.h"
#include "registration/registration_document.h"
#include "support/system_directory.h"

namespace vks_test {

class CountingSteps : public vks_registration::DocumentSteps {
public:
    explicit CountingSteps(vks_registration::RegistrationDocument& document)
        : DocumentSteps(document) {}
    void writeRegistrationFile() override {
        ++writes;
        DocumentSteps::writeRegistrationFile();
    }
    int writes = 0;
};

inline std::unique_ptr<vks_registration::RegistrationDocument> runMerge(int* writes = nullptr) {
    auto document = std::make_unique<vks_registration::RegistrationDocument>(
        zq::vyn::WideString(k_RegistrationFile));
    document->read();
    CountingSteps steps(*document);
    EXPECT_EQ(vks_registration::updateRegistrationFile(*document, steps), S_OK);
    if (writes != nullptr) *writes = steps.writes;
    return document;
}

// A value of the document, unescaped, or "<none>".
inline std::string valueOf(vks_registration::RegistrationDocument& document, const char* section,
                           const char* key) {
    const char* text = nullptr;
    return IniGetString(document.handle(), section, key, &text) == 1 ? text : "<none>";
}

}  // namespace vks_test

#endif  // VKS_TESTS_REGISTRATION_MERGE_RUN_H
