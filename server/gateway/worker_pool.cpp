#include "server/gateway/worker_pool.h"

namespace Kestrel::Server {

WorkerPool::WorkerPool(size_t threads) {
    if (threads == 0) threads = 1;
    ring_.resize(64);
    idle_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this, w = workers_[i].get()] { Loop(*w); });
}

WorkerPool::~WorkerPool() { Join(); }

void WorkerPool::Wake(Worker& w) {
    std::lock_guard lock(w.mutex);
    w.woken = true;
    w.cv.notify_one();
}

void WorkerPool::Push(std::unique_ptr<TaskBase> task) {
    Worker* wake = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (count_ == ring_.size()) {
            std::vector<std::unique_ptr<TaskBase>> bigger(ring_.size() * 2);
            for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
            ring_ = std::move(bigger);
            head_ = 0;
        }
        ring_[(head_ + count_) % ring_.size()] = std::move(task);
        ++count_;
        if (!idle_.empty()) {
            wake = idle_.back();
            idle_.pop_back();
        }
    }
    if (wake) Wake(*wake);
}

void WorkerPool::Loop(Worker& self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (count_ == 0) {
            if (stopping_) return;
            idle_.push_back(&self);
            lock.unlock();
            {
                std::unique_lock own(self.mutex);
                self.cv.wait(own, [&] { return self.woken; });
                self.woken = false;
            }
            lock.lock();
            // Taken off the idle list by whoever woke it (a poster, or Join).
        }
        std::unique_ptr<TaskBase> task = std::move(ring_[head_]);
        head_ = (head_ + 1) % ring_.size();
        --count_;
        lock.unlock();
        task->Run();
        task.reset();
        lock.lock();
    }
}

void WorkerPool::Join() {
    std::lock_guard join(joinMutex_);
    std::vector<Worker*> sleeping;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        sleeping.swap(idle_);
    }
    for (Worker* w : sleeping) Wake(*w);
    for (auto& t : threads_) t.join();
    threads_.clear();
}

}  // namespace Kestrel::Server
