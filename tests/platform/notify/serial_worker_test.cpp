/*
 * Exercises SerialWorker, which runs posted and timed jobs one after another on a thread of its
 * own. Drain is the meeting point: after it, posted jobs and due timed jobs have run, and their
 * reports are in the log. Timed jobs carry a key, and destroying the worker runs what was posted
 * but drops what is not yet due.
 */
#include "platform/notify/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

using namespace std::chrono_literals;

TEST(SerialWorker, RunsJobsInOrderOffTheCallersThread) {
    SerialWorker worker;
    std::vector<int> order;  // written by the worker only, read after Drain
    std::thread::id ranOn;
    for (int i = 0; i < 5; ++i)
        worker.Post([&, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        });
    worker.Drain();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(SerialWorker, TimedJobsRunWhenDueAndCanBeReplacedOrCancelled) {
    auto ran = std::make_shared<std::vector<std::string>>();
    {
        SerialWorker worker;
        auto past = SerialWorker::Clock::now() - 1s, later = SerialWorker::Clock::now() + 1h;
        worker.PostAt(later, "a", [ran] { ran->push_back("a first"); });
        worker.PostAt(past, "a", [ran] { ran->push_back("a again"); });  // replaces the first, and is due
        worker.PostAt(later, "b", [ran] { ran->push_back("b"); });
        worker.PostAt(later, "c", [ran] { ran->push_back("c"); });
        // Drain does not wait for timed jobs an hour away, so "b" and "c" are still counted
        // afterwards.
        worker.Drain();
        EXPECT_EQ(*ran, (std::vector<std::string>{"a again"}));
        EXPECT_EQ(worker.timedCount(), 2u);
        EXPECT_TRUE(worker.CancelTimed("b"));
        EXPECT_FALSE(worker.CancelTimed("b"));
        EXPECT_EQ(worker.timedCount(), 1u);
        worker.Post([ran] { ran->push_back("posted"); });
    }  // "c" is not due: dropped; "posted" still runs
    EXPECT_EQ(*ran, (std::vector<std::string>{"a again", "posted"}));
}

TEST(SerialWorker, ReportsReachTheLogOnlyFromTheOwnersThread) {
    platform_test::LogCapture log;
    SerialWorker worker;
    // Atomic because the job sets it on the worker's thread while the test spins on it here.
    std::atomic<bool> reported = false;
    worker.Post([&] {
        worker.Report(Engine::LogLevel::Warning, "from the job");
        reported = true;
    });
    while (!reported) std::this_thread::yield();
    EXPECT_EQ(log.Count("from the job"), 0);
    worker.Drain();
    EXPECT_EQ(log.Count("from the job"), 1);
    // Drain has already delivered the report, so another flush must not log it twice.
    worker.FlushReports();
    EXPECT_EQ(log.Count("from the job"), 1);
}

}  // namespace
}  // namespace Kestrel::Platform
