#pragma once
// The threads that run the request handling (which blocks on the database), fed by the I/O
// threads. Each request is one hand-off in and one back, so the hand-off must stay cheap when
// tens of thousands arrive per second:
//  - one short lock around the queue, never held while a thread is woken;
//  - every worker waits on a wake-up of its own and is handed its task directly, so waking one
//    never contends with the others (a single condition variable shared by all of them made the
//    I/O threads queue inside pthread_cond_signal, stalling every connection of that thread);
//  - idle workers are taken last-in first-out: the few that are busy stay warm, the rest sleep;
//  - workers run as batch threads (Linux): a worker woken by an I/O thread does not preempt it on
//    its core, so the I/O thread goes on serving its other connections; the workers still get
//    their full share of the processor.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Kestrel::Server {

class WorkerPool {
public:
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a worker (any callable, moved in; it must not throw).
    template <class F>
    void Post(F&& task) {
        Push(std::make_unique<Task<std::decay_t<F>>>(std::forward<F>(task)));
    }

    // Runs what is queued, then ends the threads. Posts after it are dropped. Idempotent.
    void Join();

private:
    struct TaskBase {
        virtual ~TaskBase() = default;
        virtual void Run() = 0;
    };
    template <class F>
    struct Task final : TaskBase {
        explicit Task(F f) : f(std::move(f)) {}
        void Run() override { f(); }
        F f;
    };
    struct Worker {
        std::mutex mutex;
        std::condition_variable cv;
        std::unique_ptr<TaskBase> task;  // handed over by Push
        bool stop = false;
    };

    void Push(std::unique_ptr<TaskBase> task);
    void Loop(Worker& self);

    std::mutex mutex_;
    // A ring: head_ is the next task, count_ how many; grows by doubling.
    std::vector<std::unique_ptr<TaskBase>> ring_;
    size_t head_ = 0, count_ = 0;
    std::vector<Worker*> idle_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;
    std::mutex joinMutex_;
};

}  // namespace Kestrel::Server
