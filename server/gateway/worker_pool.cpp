/*
 * Runs posted tasks on a fixed set of threads. Push hands a task straight to an idle worker or,
 * when none is idle, queues it in the ring, which Loop drains before listing its worker as idle.
 * mutex_ guards the ring, idle_ and stopping_; a worker's own mutex guards its task and stop, and
 * the two are never held together.
 */
#include "server/gateway/worker_pool.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace Kestrel::Server {

WorkerPool::WorkerPool(size_t threads) {
    if (threads == 0) threads = 1;
    ring_.resize(64);
    idle_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
    for (size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this, w = workers_[i].get()] {
#ifdef __linux__
            sched_param none{};
            pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);  // best effort
#endif
            Loop(*w);
        });
}

WorkerPool::~WorkerPool() { Join(); }

void WorkerPool::Push(std::unique_ptr<TaskBase> task) {
    Worker* w = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (idle_.empty()) {
            if (count_ == ring_.size()) {
                // Unrolls the ring to start at index 0: with 64 slots and head_ 10, slots 10 to 63
                // move to 0 to 53, and slots 0 to 9 to 54 to 63.
                std::vector<std::unique_ptr<TaskBase>> bigger(ring_.size() * 2);
                for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
                ring_ = std::move(bigger);
                head_ = 0;
            }
            ring_[(head_ + count_) % ring_.size()] = std::move(task);
            ++count_;
            return;
        }
        w = idle_.back();
        idle_.pop_back();
    }
    {
        std::lock_guard own(w->mutex);
        w->task = std::move(task);
    }
    w->cv.notify_one();
}

void WorkerPool::Loop(Worker& self) {
    for (;;) {
        std::unique_ptr<TaskBase> task;
        {
            std::lock_guard lock(mutex_);
            if (count_ > 0) {
                task = std::move(ring_[head_]);
                head_ = (head_ + 1) % ring_.size();
                --count_;
            } else if (stopping_) {
                return;
            } else {
                // Only while the queue is empty: a task is queued only when no worker is idle.
                idle_.push_back(&self);
            }
        }
        if (!task) {
            std::unique_lock own(self.mutex);
            // The predicate also catches a task or stop set before this wait began, since the
            // worker is already listed as idle by then.
            self.cv.wait(own, [&] { return self.task || self.stop; });
            if (!self.task) return;
            task = std::move(self.task);
        }
        task->Run();
    }
}

void WorkerPool::Join() {
    std::lock_guard join(joinMutex_);
    std::vector<Worker*> sleeping;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Whoever takes a worker off idle_ signals it, so a sleeping worker gets either a task
        // from Push or a stop from here.
        sleeping.swap(idle_);
    }
    for (Worker* w : sleeping) {
        {
            std::lock_guard own(w->mutex);
            w->stop = true;
        }
        w->cv.notify_one();
    }
    // Busy workers got no stop; they see stopping_ in Loop once the ring is empty.
    for (auto& t : threads_) t.join();
    threads_.clear();
}

}  // namespace Kestrel::Server
