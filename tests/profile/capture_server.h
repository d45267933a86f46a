#pragma once
// A local HTTP server for the gateway client's tests: it records every request and answers with
// a configurable status and body, in turn from a script when one is given; it can hold answers
// back until the test lets them go.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace profile_test {

struct Captured {
    std::string path, body, apiKey, contentType, authorization;
};

class CaptureServer {
public:
    CaptureServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            ++arrived_;
            int now = ++inFlight_;
            int seen = maxInFlight_.load();
            while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({req.path, req.body, req.get_header_value("x-api-key"),
                                     req.get_header_value("Content-Type"), req.get_header_value("Authorization")});
                res.status = status;
                std::string body = answer;
                if (!script.empty()) {
                    res.status = script.front().first;
                    body = script.front().second;
                    script.pop_front();
                }
                res.set_content(body, "application/json");
            }
            --inFlight_;
        };
        server_.Post(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CaptureServer() {
        hold = false;
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/prod/"; }
    // The requests answered so far, in the order they were answered.
    std::vector<Captured> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Requests that have come in, answered or not.
    int arrived() const { return arrived_; }
    int maxInFlight() const { return maxInFlight_; }

    std::atomic<int> delayMs{0};
    // While set, requests that come in wait for their answer.
    std::atomic<bool> hold{false};
    // Set these while no request is being answered.
    int status = 200;
    std::string answer = "{}";
    // Answers (status, body) given in turn before falling back to `status` and `answer`.
    std::deque<std::pair<int, std::string>> script;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Captured> requests_;
    std::atomic<int> arrived_{0}, inFlight_{0}, maxInFlight_{0};
};

}  // namespace profile_test
