#pragma once
// One background thread that runs jobs one after another, in the order they were posted, so
// that slow work (starting programs, talking to the session bus) never holds up a frame while
// work that must keep its order (cancel, then schedule again) keeps it.
//
// Jobs may also be posted for a later time under a key, and cancelled by that key until then.
// What the jobs want logged is kept until the owning thread flushes it, because the engine's
// log belongs to the main thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace Kestrel::Platform {

class SerialWorker {
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;

    SerialWorker();
    // Runs every job already posted, drops timed jobs that are not due yet, then stops.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void Post(Job job);
    // Replaces any timed job with the same key.
    void PostAt(Clock::time_point due, std::string key, Job job);
    bool CancelTimed(std::string_view key);
    size_t CancelAllTimed();
    size_t timedCount() const;

    // Waits until every job posted so far, and every timed job already due, has run; then
    // flushes the reports.
    void Drain();

    // From a job: a line for the log. From the owner's thread: writes the lines kept so far.
    void Report(Engine::LogLevel level, std::string message);
    void FlushReports();

private:
    struct Timed {
        Clock::time_point due;
        std::string key;
        Job job;
    };
    void Loop();
    bool DueLocked(Clock::time_point now) const;
    void TakeDueLocked(Clock::time_point now);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<Timed> timed_;  // in order of posting; few at a time
    bool busy_ = false;
    bool stopping_ = false;
    std::vector<std::pair<Engine::LogLevel, std::string>> reports_;
    std::thread thread_;
};

}  // namespace Kestrel::Platform
