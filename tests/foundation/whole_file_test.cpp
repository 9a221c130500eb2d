// Reading a regular file whole: in one read when the size the open
// descriptor tells is the size the file has, and to its end whatever the
// reads hand out, or however the file changes after the size was told.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "foundation/osdep/whole_file.h"
#include "support/file_call_faults.h"
#include "support/temp_root.h"

namespace {

using Read = ssize_t (*)(int, void*, size_t);

constexpr char k_File[] = "/c/zq-rt/system/whole.ini";

// Bytes that tell one offset from the next.
std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

// The reads of the file call table, counted, and a change of the file
// before the first of them, as another writer makes it.
struct ReadWatch {
    static inline std::string s_hostPath;
    static inline int s_reads = 0;
    static inline size_t s_mostPerRead = 0;          // 0: as many as asked
    static inline std::string s_appendBeforeFirst;   // written at the file's end
    static inline off_t s_truncateBeforeFirst = -1;  // -1: no truncation

    static ssize_t read(int fd, void* buffer, size_t count) {
        if (s_reads++ == 0) {
            if (!s_appendBeforeFirst.empty()) {
                const int writer = open(s_hostPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                EXPECT_EQ(write(writer, s_appendBeforeFirst.data(), s_appendBeforeFirst.size()),
                          static_cast<ssize_t>(s_appendBeforeFirst.size()));
                close(writer);
            }
            if (s_truncateBeforeFirst >= 0) {
                EXPECT_EQ(truncate(s_hostPath.c_str(), s_truncateBeforeFirst), 0);
            }
        }
        if (s_mostPerRead != 0 && count > s_mostPerRead) count = s_mostPerRead;
        return vks_test::hostSyscall<Read>("read")(fd, buffer, count);
    }
};

class WholeFileReading : public testing::Test {
protected:
    WholeFileReading() {
        ReadWatch::s_hostPath = m_root.hostPath(k_File);
        ReadWatch::s_reads = 0;
        ReadWatch::s_mostPerRead = 0;
        ReadWatch::s_appendBeforeFirst.clear();
        ReadWatch::s_truncateBeforeFirst = -1;
    }
    // Reads the file with the watch in place.
    FileRead readWatched(std::string& bytes) {
        vks_test::replaceSyscall("read", &ReadWatch::read);
        const FileRead result = readWholeFileBytes(k_File, bytes);
        zqrtSetSyscall("read", nullptr);
        return result;
    }
    vks_test::TempRoot m_root;
};

class WholeFileOfSize : public WholeFileReading, public testing::WithParamInterface<size_t> {};

TEST_P(WholeFileOfSize, IsReadInOneRead) {
    const std::string written = patterned(GetParam());
    m_root.writeFile(k_File, written);
    std::string bytes;
    EXPECT_EQ(readWatched(bytes), FileRead::Read);
    EXPECT_EQ(bytes, written);
    EXPECT_EQ(ReadWatch::s_reads, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeFileOfSize, testing::Values(0, 1, 4095, 4096, 4097, 70000));

TEST_F(WholeFileReading, ReadsThatHandOutLittleReadOnToTheEnd) {
    const std::string written = patterned(100);
    m_root.writeFile(k_File, written);
    ReadWatch::s_mostPerRead = 7;
    std::string bytes;
    EXPECT_EQ(readWatched(bytes), FileRead::Read);
    EXPECT_EQ(bytes, written);
}

// A change another writer makes between the told size and the first read.
struct LaterChange {
    size_t appended;    // bytes written at the end
    off_t truncatedTo;  // -1: not truncated
};

class WholeFileChanged : public WholeFileReading,
                         public testing::WithParamInterface<LaterChange> {};

TEST_P(WholeFileChanged, IsReadToItsNewEnd) {
    const std::string written = patterned(5000);
    m_root.writeFile(k_File, written);
    ReadWatch::s_appendBeforeFirst = patterned(GetParam().appended);
    ReadWatch::s_truncateBeforeFirst = GetParam().truncatedTo;
    std::string bytes;
    EXPECT_EQ(readWatched(bytes), FileRead::Read);
    const std::string kept = GetParam().truncatedTo < 0
                                 ? written
                                 : written.substr(0, static_cast<size_t>(GetParam().truncatedTo));
    EXPECT_EQ(bytes, kept + ReadWatch::s_appendBeforeFirst);
}

INSTANTIATE_TEST_SUITE_P(Changes, WholeFileChanged,
                         testing::Values(LaterChange{1, -1}, LaterChange{9000, -1},
                                         LaterChange{0, 1200}, LaterChange{0, 0}));

}  // namespace
