/*
 * Runs jobs on one thread from two lists under one mutex: jobs ready to run, and timed ones that
 * the loop moves over once they are due. The mutex is let go while a job runs, so a job may itself
 * post or report. Callers signal wake_ to rouse the loop, and the loop signals idle_ so that a
 * waiting Drain looks again.
 */
#include "platform/notify/serial_worker.h"

#include <algorithm>

namespace Kestrel::Platform {

// thread_ is declared last, so the mutex, the lists and the flags exist before Loop first touches
// them.
SerialWorker::SerialWorker() : thread_([this] { Loop(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Timed jobs still in this list are dropped; those in jobs_ still run, since Loop looks at
        // stopping_ only once jobs_ is empty.
        timed_.clear();
    }
    wake_.notify_all();
    thread_.join();
    FlushReports();
}

void SerialWorker::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void SerialWorker::PostAt(Clock::time_point due, std::string key, Job job) {
    {
        std::lock_guard lock(mutex_);
        // Keeps at most one waiting job per key. A job already moved to jobs_ is out of reach and
        // still runs.
        std::erase_if(timed_, [&](const Timed& t) { return t.key == key; });
        timed_.push_back({due, std::move(key), std::move(job)});
    }
    wake_.notify_all();
}

bool SerialWorker::CancelTimed(std::string_view key) {
    std::lock_guard lock(mutex_);
    return std::erase_if(timed_, [&](const Timed& t) { return t.key == key; }) > 0;
}

size_t SerialWorker::CancelAllTimed() {
    std::lock_guard lock(mutex_);
    size_t n = timed_.size();
    timed_.clear();
    return n;
}

size_t SerialWorker::timedCount() const {
    std::lock_guard lock(mutex_);
    return timed_.size();
}

void SerialWorker::Drain() {
    {
        std::unique_lock lock(mutex_);
        // busy_ counts too, because a running job has already left jobs_.
        idle_.wait(lock, [&] { return jobs_.empty() && !busy_ && !DueLocked(Clock::now()); });
    }
    FlushReports();
}

void SerialWorker::Report(Engine::LogLevel level, std::string message) {
    std::lock_guard lock(mutex_);
    reports_.emplace_back(level, std::move(message));
}

void SerialWorker::FlushReports() {
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the log is written without holding up the worker.
        lines.swap(reports_);
    }
    for (auto& [level, message] : lines) Engine::Log::Write(level, message);
}

bool SerialWorker::DueLocked(Clock::time_point now) const {
    return std::any_of(timed_.begin(), timed_.end(), [&](const Timed& t) { return t.due <= now; });
}

void SerialWorker::TakeDueLocked(Clock::time_point now) {
    // Stable, so jobs due at the same moment keep their posting order.
    std::stable_sort(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) { return a.due < b.due; });
    auto firstLater = std::find_if(timed_.begin(), timed_.end(), [&](const Timed& t) { return t.due > now; });
    for (auto it = timed_.begin(); it != firstLater; ++it) jobs_.push_back(std::move(it->job));
    timed_.erase(timed_.begin(), firstLater);
}

void SerialWorker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        TakeDueLocked(Clock::now());
        if (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
            continue;
        }
        idle_.notify_all();
        if (stopping_) return;
        if (timed_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: the list may grow (and move) while the lock is let go during the wait.
            const Clock::time_point due =
                std::min_element(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) { return a.due < b.due; })->due;
            // An early or spurious wake does no harm: the loop checks again what is due and picks
            // a new time to wait for.
            wake_.wait_until(lock, due);
        }
    }
}

}  // namespace Kestrel::Platform
