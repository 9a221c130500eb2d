// A system directory for the registrar's end-to-end tests: a fresh root with
// every trace line passing, product registration files written into it,
// dictionaries installed as modules, and the trace lines a call writes.
#ifndef VKS_TESTS_REGISTRAR_ACCESS_REGISTRAR_SCENARIO_H
#define VKS_TESTS_REGISTRAR_ACCESS_REGISTRAR_SCENARIO_H

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace vks_test {

constexpr char k_SystemDir[] = "/c/zq-rt/system/";

inline std::string systemPath(const std::string& name) { return k_SystemDir + name; }

class RegistrarScenario : public ::testing::Test {
protected:
    RegistrarScenario() { m_root.writeFile(systemPath("vkstrace.txt"), "3"); }

    void writeProduct(const std::string& name, const std::string& text) {
        m_root.writeFile(systemPath(name), text);
    }

    void installModule(const char* builtModule, const std::string& targetPath) {
        std::filesystem::create_directories(
            std::filesystem::path(m_root.hostPath(targetPath)).parent_path());
        std::filesystem::copy_file(builtModule, m_root.hostPath(targetPath),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The trace lines written while body runs, without their "file(line) :
    // trace 0 id: " prefix.
    template <typename Body>
    static std::vector<std::string> tracedBy(Body&& body) {
        ::testing::internal::CaptureStdout();
        body();
        std::istringstream captured(::testing::internal::GetCapturedStdout());
        std::vector<std::string> lines;
        for (std::string line; std::getline(captured, line);) {
            const size_t prefix = line.find(" : trace ");
            const size_t colon = prefix == std::string::npos ? std::string::npos
                                                             : line.find(": ", prefix + 9);
            lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
        }
        return lines;
    }

    TempRoot m_root;
};

}  // namespace vks_test

#endif  // VKS_TESTS_REGISTRAR_ACCESS_REGISTRAR_SCENARIO_H
