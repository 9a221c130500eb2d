// The interface for host programs: observers of the file calls and files
// whose reads the program answers, each in force beside the tests' own
// replacements in the fault-injection table.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/file_call_faults.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_host.h"

namespace {

// Checks that observers and answered reads work beside a test's replaced calls. An observer is a
// function with a context pointer: keepCall copies each report into the Observed behind that
// pointer, and Observing ties the registration to a scope. An answered read gives set contents for
// a path in place of the file's own, even where a replaced open would refuse. Observers and
// answers have a fixed number of places and outlive a test unless withdrawn, so each test takes
// out what it put in.
const char* k_TraceFile = "/c/zq-rt/system/vkstrace.txt";

// What one observer saw, kept by value (the report's texts live only for
// the call).
struct SeenCall {
    std::string call;
    std::string path;
    std::string toPath;
    bool failed;
    int error;
};

// The order vector is optional and may be shared: each observer appends its tag, so the vector
// shows who was called first.
struct Observed {
    std::vector<SeenCall> calls;
    int tag = 0;
    std::vector<int>* order = nullptr;
};

void keepCall(const zqrtFileCall* call, void* context) {
    Observed& observed = *static_cast<Observed*>(context);
    // A std::string cannot be built from null, so a missing path is kept as an empty text.
    observed.calls.push_back({call->call, call->path ? call->path : "",
                              call->toPath ? call->toPath : "", call->failed != 0, call->error});
    if (observed.order) observed.order->push_back(observed.tag);
    errno = 0;  // the caller must still see the call's own errno
}

// Adds an observer for the life of the object.
class Observing {
public:
    // Registers the address of the Observed and does not own it, so the Observed must be declared
    // first and outlive this object. Removal needs the same pair of function and context.
    explicit Observing(Observed& observed) : m_observed(observed) {
        EXPECT_EQ(zqrtAddFileCallObserver(&keepCall, &m_observed), 0);
    }
    ~Observing() { zqrtRemoveFileCallObserver(&keepCall, &m_observed); }

private:
    Observed& m_observed;
};

// Reads in pieces of 64 bytes until a read gives 0 or fails. A refused open comes back as a text
// with its errno, so callers can compare contents and refusals in the same way.
std::string readAll(const char* targetPath) {
    const int fd = zqrtOpen(targetPath, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "<no open: " + std::to_string(errno) + ">";
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = zqrtRead(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    zqrtClose(fd);
    return text;
}

int refuseEveryOpen(const char*, int, mode_t) {
    errno = EACCES;
    return -1;
}

TEST(FileCallObservers, SeeTheAnswerOfATestsFaultInTheOrderTheyWereAdded) {
    vks_test::TempRoot root;
    vks_test::replaceSyscall("rename", &vks_test::refusedRename<EROFS>);
    std::vector<int> order;
    Observed first{{}, 1, &order};
    Observed second{{}, 2, &order};
    Observing one(first);
    Observing two(second);

    errno = 0;
    EXPECT_EQ(zqrtRename("/c/zq-rt/system/a.tmp", "/c/zq-rt/system/vks.vkr"), -1);
    // Both observers have set errno to 0 by now, so EROFS here shows that the call's own errno is
    // put back after them.
    EXPECT_EQ(errno, EROFS);

    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].call, "rename");
    // An observer is given the mapped host path, not the target path that the caller passed.
    EXPECT_EQ(first.calls[0].path, root.hostPath("/c/zq-rt/system/a.tmp"));
    EXPECT_EQ(first.calls[0].toPath, root.hostPath("/c/zq-rt/system/vks.vkr"));
    EXPECT_TRUE(first.calls[0].failed);
    EXPECT_EQ(first.calls[0].error, EROFS);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(FileCallObservers, ARemovedObserverSeesNothingMore) {
    vks_test::TempRoot root;
    Observed observed;
    ASSERT_EQ(zqrtAddFileCallObserver(&keepCall, &observed), 0);
    struct stat info;
    zqrtStat("/c/zq-rt/system", &info);
    ASSERT_EQ(zqrtRemoveFileCallObserver(&keepCall, &observed), 0);
    zqrtStat("/c/zq-rt/system", &info);
    ASSERT_EQ(observed.calls.size(), 1u);
    EXPECT_EQ(observed.calls[0].call, "stat");
    EXPECT_FALSE(observed.calls[0].failed);
    // The pair is already gone, so a second removal finds nothing and is refused.
    EXPECT_EQ(zqrtRemoveFileCallObserver(&keepCall, &observed), -1);
}

TEST(FileCallObservers, HaveAFixedNumberOfPlaces) {
    // The places go by the pair, so the same function with another context takes a place of its
    // own. The last element is the one too many; it is never registered and so is not removed
    // below.
    Observed observed[ZQRT_FILE_CALL_OBSERVERS + 1];
    for (int at = 0; at < ZQRT_FILE_CALL_OBSERVERS; ++at)
        EXPECT_EQ(zqrtAddFileCallObserver(&keepCall, &observed[at]), 0);
    EXPECT_EQ(zqrtAddFileCallObserver(&keepCall, &observed[ZQRT_FILE_CALL_OBSERVERS]), -1);
    EXPECT_EQ(zqrtAddFileCallObserver(nullptr, nullptr), -1);
    for (int at = 0; at < ZQRT_FILE_CALL_OBSERVERS; ++at)
        EXPECT_EQ(zqrtRemoveFileCallObserver(&keepCall, &observed[at]), 0);
}

TEST(AnsweredReads, AreAnsweredWhileATestsFaultRefusesEveryOtherOpen) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, "0 0\n");
    root.writeFile("/c/zq-rt/system/other.txt", "other");
    ASSERT_EQ(zqrtAnswerReads(k_TraceFile, "2 0\n", 4), 0);
    vks_test::replaceSyscall("open", &refuseEveryOpen);

    EXPECT_EQ(readAll(k_TraceFile), "2 0\n");
    EXPECT_EQ(readAll("/c/zq-rt/system/other.txt"), "<no open: " + std::to_string(EACCES) + ">");
    // Only opens for reading are answered. This one asks to write, so it reaches the replaced open
    // and gets its EACCES.
    EXPECT_EQ(zqrtOpen(k_TraceFile, O_WRONLY | O_TRUNC), -1);
    EXPECT_EQ(errno, EACCES);

    // The stream calls must receive the answer as well, not just the descriptor calls.
    FILE* stream = zqrtFopen(k_TraceFile, "r");
    ASSERT_NE(stream, nullptr);
    char text[16] = {};
    EXPECT_EQ(zqrtFread(text, 1, sizeof text - 1, stream), 4u);
    EXPECT_STREQ(text, "2 0\n");
    zqrtFclose(stream);

    zqrtResetSyscalls();
    // The file kept its own "0 0", so the answer was never written to it. Null contents then
    // withdraw the answer, and reads reach the file again.
    EXPECT_EQ(root.readFile(k_TraceFile), "0 0\n");
    ASSERT_EQ(zqrtAnswerReads(k_TraceFile, nullptr, 0), 0);
    EXPECT_EQ(readAll(k_TraceFile), "0 0\n");
}

// The module's read of its trace-control file receives the answer, and an
// observer sees that open as any other.
TEST(AnsweredReads, AreWhatTheModuleReadsItsTraceWordFrom) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, "1 0\n");
    ASSERT_EQ(zqrtAnswerReads(k_TraceFile, "3 18", 4), 0);
    Observed observed;
    Observing watching(observed);
    // The file itself says "1 0", so the expected flags show that the module read the answered "3
    // 18".
    EXPECT_EQ(vksGetTraceFlags(), 0x123u);
    ASSERT_FALSE(observed.calls.empty());
    EXPECT_EQ(observed.calls[0].call, "open");
    EXPECT_EQ(observed.calls[0].path, root.hostPath(k_TraceFile));
    zqrtAnswerReads(k_TraceFile, nullptr, 0);
}

TEST(AnsweredReads, RefuseWhatTheyCannotHold) {
    vks_test::TempRoot root;
    errno = 0;
    EXPECT_EQ(zqrtAnswerReads(nullptr, "x", 1), -1);
    EXPECT_EQ(errno, EINVAL);
    std::vector<std::string> names;
    // Distinct names, one for each place, fill the table exactly; the next new path is refused
    // with ENOSPC.
    for (int at = 0; at < ZQRT_ANSWERED_FILES; ++at)
        names.push_back("/answered" + std::to_string(at));
    for (const std::string& name : names) EXPECT_EQ(zqrtAnswerReads(name.c_str(), "x", 1), 0);
    EXPECT_EQ(zqrtAnswerReads("/one-too-many", "x", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    // The table is still full, so "y" can be accepted only by reusing the place that this path
    // already has.
    EXPECT_EQ(zqrtAnswerReads(names[0].c_str(), "y", 1), 0)
        << "a path already answered takes new contents";
    EXPECT_EQ(readAll(names[0].c_str()), "y");
    for (const std::string& name : names) EXPECT_EQ(zqrtAnswerReads(name.c_str(), nullptr, 0), 0);
}

}  // namespace
