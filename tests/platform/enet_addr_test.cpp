// sysEnetAddrGet reads the host's interfaces; here, a made-up set of them.

#include <errno.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_root.h"
#include "zqrt/zqrt_sys.h"

namespace {

using Address = std::array<unsigned char, 6>;

// Builds a made-up interface directory under a temporary root and checks which of its entries
// sysEnetAddrGet counts as units. SetUp points the lookup at that directory, a test plants the
// entries it needs with addInterface, and unit() asks for one by number. TearDown undoes the
// setting with null, so that a later test does not look in this one's directory.
class EnetAddress : public ::testing::Test {
protected:
    void SetUp() override {
        m_net = m_root.hostRoot() + "/net";
        std::filesystem::create_directories(m_net);
        zqrtSetNetDirectory(m_net.c_str());
    }
    void TearDown() override { zqrtSetNetDirectory(nullptr); }

    // An interface as the kernel lists it; an empty text leaves a file out.
    void addInterface(const std::string& name, const std::string& index, const std::string& type,
                      const std::string& address) {
        const std::string directory = m_net + "/" + name;
        std::filesystem::create_directories(directory);
        // The pairs point at the caller's strings, which outlive the loop.
        const std::pair<const char*, const std::string*> files[] = {
            {"ifindex", &index}, {"type", &type}, {"address", &address}};
        for (const auto& file : files) {
            if (file.second->empty()) continue;
            std::ofstream(directory + "/" + file.first) << *file.second << "\n";
        }
    }

    static STATUS unit(int number, Address* address) {
        return sysEnetAddrGet(number, address->data());
    }

    vks_test::TempRoot m_root;
    std::string m_net;
};

// Units count from 0 over the usable entries, ordered by ifindex and not by name or creation: eth0
// (3) is unit 0 and eth1 (5) is unit 1, though eth1 was added first. The index 2 of tun0 would put
// it ahead of eth0 if it were counted.
TEST_F(EnetAddress, UnitsAreRealInterfacesInIndexOrder) {
    addInterface("lo", "1", "772", "00:00:00:00:00:00");
    addInterface("eth1", "5", "1", "02:fc:00:00:00:01");
    addInterface("eth0", "3", "1", "8A:f5:8f:22:24:9b");
    addInterface("tun0", "2", "65534", "00:00:00:00:00:00");    // no address
    addInterface("ib0", "4", "32", "80:00:00:48:fe:80:00:00");  // not six bytes
    addInterface("odd", "", "1", "02:00:00:00:00:07");          // no index

    Address address{};
    ASSERT_EQ(unit(0, &address), OK);
    // The file spells the first byte "8A", so upper-case hex digits must be read too.
    EXPECT_EQ(address, (Address{0x8a, 0xf5, 0x8f, 0x22, 0x24, 0x9b}));
    ASSERT_EQ(unit(1, &address), OK);
    EXPECT_EQ(address, (Address{0x02, 0xfc, 0x00, 0x00, 0x00, 0x01}));
    errno = 0;
    EXPECT_EQ(unit(2, &address), ERROR);
    EXPECT_EQ(errno, ENODEV);
}

TEST_F(EnetAddress, FailsWithoutARealInterface) {
    Address address{};
    errno = 0;
    EXPECT_EQ(unit(0, &address), ERROR);  // no interfaces at all
    EXPECT_EQ(errno, ENODEV);
    // Loopback alone still counts as no interface: its type is 772, not the 1 of Ethernet.
    addInterface("lo", "1", "772", "00:00:00:00:00:00");
    errno = 0;
    EXPECT_EQ(unit(0, &address), ERROR);
    EXPECT_EQ(errno, ENODEV);
    zqrtSetNetDirectory((m_net + "/missing").c_str());
    EXPECT_EQ(unit(0, &address), ERROR);
    EXPECT_EQ(errno, ENODEV);
}

TEST_F(EnetAddress, RefusesBadArguments) {
    // Unit 0 exists here, so the EINVAL below must come from the bad argument; a lack of
    // interfaces would give ENODEV.
    addInterface("eth0", "2", "1", "02:fc:00:00:00:01");
    Address address{};
    errno = 0;
    EXPECT_EQ(unit(-1, &address), ERROR);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(sysEnetAddrGet(0, nullptr), ERROR);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
