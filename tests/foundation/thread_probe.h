// A Thread for tests: it records what its task looks like from inside, runs
// an optional body, and can be finished within a bound.
#ifndef VKS_TESTS_FOUNDATION_THREAD_PROBE_H
#define VKS_TESTS_FOUNDATION_THREAD_PROBE_H

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/osdep/thread.h"
#include "thread_test_support.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace vks_test {

// The calling task as taskInfoGet reports it.
struct TaskFacts {
    TASK_ID id = 0;
    std::string name;
    int priority = -1;
    int options = -1;
    size_t stackSize = 0;
    bool current = false;  // what isCurrent() said inside run()
};

inline TaskFacts factsOfCaller() {
    TaskFacts facts;
    TASK_DESC info;
    if (taskInfoGet(0, &info) != OK) return facts;
    facts.id = info.td_id;
    facts.name = info.td_name;
    facts.priority = info.td_priority;
    facts.options = info.td_options;
    facts.stackSize = info.td_stackSize;
    return facts;
}

// A binary semaphore that a body waits on (within the bound) until the test
// opens it.
class Gate {
public:
    Gate() : m_semaphore(semBCreate(SEM_Q_FIFO, SEM_EMPTY)) {}
    ~Gate() { semDelete(m_semaphore); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    bool pass() { return semTake(m_semaphore, k_bound) == OK; }
    void open() { semGive(m_semaphore); }
    SEM_ID id() const { return m_semaphore; }

private:
    SEM_ID m_semaphore;
};

class ProbeThread : public zq::vyn::osdep::Thread {
public:
    explicit ProbeThread(std::function<int32_t()> body = nullptr)
        : m_body(std::move(body)), m_ran(semBCreate(SEM_Q_FIFO, SEM_EMPTY)) {}
    ~ProbeThread() override { semDelete(m_ran); }

    int32_t run() override {
        facts = factsOfCaller();
        facts.current = isCurrent();
        ++runs;
        // The give also when the body throws, so that finish() still works.
        struct Ran {
            SEM_ID semaphore;
            ~Ran() { semGive(semaphore); }
        } ran{m_ran};
        return m_body ? m_body() : 0;
    }

    void begin(size_t stackSize = 0) {
        start(stackSize);
        m_pending = true;
    }

    // Waits within the bound for run() to return and the task to end, then
    // joins (which cannot block any more).  False when the bound ran out.
    bool finish() {
        if (semTake(m_ran, k_bound) != OK) return false;
        if (zqrtTaskWaitExit(facts.id, k_bound) != OK) return false;
        join();
        m_pending = false;
        return true;
    }

    bool pending() const { return m_pending; }

    TaskFacts facts;  // written by the task, read after finish()
    std::atomic<int> runs{0};

private:
    std::function<int32_t()> m_body;
    SEM_ID m_ran;
    bool m_pending = false;
};

// Owns the probes of one test.  A probe whose task did not end within the
// bound is leaked rather than destroyed under its running task.
class ProbeThreads {
public:
    ProbeThread& make(std::function<int32_t()> body = nullptr) {
        m_threads.push_back(std::make_unique<ProbeThread>(std::move(body)));
        return *m_threads.back();
    }
    ~ProbeThreads() {
        for (auto& thread : m_threads) {
            if (thread->pending() && !thread->finish()) {
                ADD_FAILURE() << "a thread did not end";
                (void)thread.release();
            }
        }
    }

private:
    std::vector<std::unique_ptr<ProbeThread>> m_threads;
};

}  // namespace vks_test

#endif  // VKS_TESTS_FOUNDATION_THREAD_PROBE_H
