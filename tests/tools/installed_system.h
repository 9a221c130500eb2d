// An example system, merged and acknowledged as a started store leaves it,
// with its RPC module, and the edits tests make to its files.
#ifndef VKS_TESTS_TOOLS_INSTALLED_SYSTEM_H
#define VKS_TESTS_TOOLS_INSTALLED_SYSTEM_H

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tool_root.h"

namespace vks_test {

class InstalledSystem {
public:
    InstalledSystem() {
        m_root.layExampleSystem();
        m_root.layRpcModule();
        const ToolRun merge = m_root.run({"merge"});
        EXPECT_EQ(merge.status, 0) << merge.err;
        const ToolRun acknowledge = m_root.run({"acknowledge"});
        EXPECT_EQ(acknowledge.status, 0) << acknowledge.err;
    }
    const ToolRoot& root() const { return m_root; }
    std::filesystem::path host(const std::string& name) const {
        return m_root.files().hostPath(m_root.systemFile(name));
    }
    std::string read(const std::string& name) const {
        return m_root.files().readFile(m_root.systemFile(name));
    }
    void write(const std::string& name, const std::string& bytes) const {
        m_root.files().writeFile(m_root.systemFile(name), bytes);
    }
    void append(const std::string& name, const std::string& bytes) const {
        write(name, read(name) + bytes);
    }
    void replace(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = read(name);
        const std::string::size_type at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        write(name, text.replace(at, from.size(), to));
    }
    // A component entry in "ZULComponents" and, at the end, its section.
    void addComponent(const std::string& name, const std::string& section) const {
        replace("vks.vkr", "[ZULComponents]\r\n",
                "[ZULComponents]\r\n" + name + " = \"" + name + "\"\r\n");
        if (!section.empty()) append("vks.vkr", "[" + name + "]\r\n" + section);
    }
    // Rewrites a file and gives it back the time it had, as packages that
    // keep file times do.
    void rewriteKeepingTime(const std::string& name, const std::string& bytes) const {
        const std::filesystem::file_time_type time = std::filesystem::last_write_time(host(name));
        write(name, bytes);
        std::filesystem::last_write_time(host(name), time);
    }
    // Moves a file's time back (forward, for a negative span).
    void age(const std::string& name, std::chrono::seconds by) const {
        std::filesystem::last_write_time(host(name),
                                         std::filesystem::last_write_time(host(name)) - by);
    }

private:
    ToolRoot m_root;
};

}  // namespace vks_test

#endif  // VKS_TESTS_TOOLS_INSTALLED_SYSTEM_H
