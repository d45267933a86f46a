#pragma once
// A fixed set of database connections shared by the request threads. A thread borrows one for
// the length of an operation; when all are busy it waits.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Kestrel::Server {

template <class Conn>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Conn>()>;

    ConnectionPool(size_t size, Factory factory) : factory_(std::move(factory)), size_(size ? size : 1) {}

    class Lease {
    public:
        Lease(ConnectionPool* pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
        Lease(Lease&& o) noexcept = default;
        Lease(const Lease&) = delete;
        ~Lease() {
            if (pool_ && conn_) {
                bool broken = discard_ || !conn_->Healthy();
                pool_->Return(std::move(conn_), broken);
            }
        }
        Conn* operator->() const { return conn_.get(); }
        Conn& operator*() const { return *conn_; }
        // The connection is broken: close it instead of returning it.
        void Discard() { discard_ = true; }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Conn> conn_;
        bool discard_ = false;
    };

    // Throws whatever the factory throws when a new connection cannot be opened.
    Lease Acquire() {
        std::unique_lock lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(c));
        }
        if (open_ >= size_) {
            // All are out: wait in line to be handed one (or the room of one that broke).
            Waiter me;
            waiters_.push_back(&me);
            me.cv.wait(lock, [&] { return me.served; });
            if (me.conn) return Lease(this, std::move(me.conn));
        } else {
            ++open_;
        }
        lock.unlock();
        try {
            return Lease(this, factory_());
        } catch (...) {
            lock.lock();
            --open_;
            GiveRoom();
            throw;
        }
    }

    size_t size() const { return size_; }

private:
    // Each waiting thread has a condition variable of its own, and a returned connection goes
    // straight to the first in line: one shared condition variable made the returning and the
    // waiting threads queue on its internal lock when many waited.
    struct Waiter {
        std::condition_variable cv;
        std::unique_ptr<Conn> conn;
        bool served = false;
    };

    void Return(std::unique_ptr<Conn> conn, bool discard) {
        std::lock_guard lock(mutex_);
        if (discard) {
            --open_;
            GiveRoom();
            return;
        }
        if (!waiters_.empty()) {
            Waiter* w = waiters_.front();
            waiters_.pop_front();
            w->conn = std::move(conn);
            w->served = true;
            w->cv.notify_one();  // under the lock: the waiter's stack holds it
            return;
        }
        idle_.push_back(std::move(conn));
    }

    // With the lock held, after a place became free: the first waiter may open a connection.
    void GiveRoom() {
        if (waiters_.empty() || open_ >= size_) return;
        ++open_;
        Waiter* w = waiters_.front();
        waiters_.pop_front();
        w->served = true;
        w->cv.notify_one();
    }

    Factory factory_;
    size_t size_;
    size_t open_ = 0;
    std::vector<std::unique_ptr<Conn>> idle_;
    std::deque<Waiter*> waiters_;
    std::mutex mutex_;
};

}  // namespace Kestrel::Server
