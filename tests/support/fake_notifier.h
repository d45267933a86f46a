/*
 * Acts as the desktop in notification tests: Show either appends the request or, with `refuse`
 * set, fails with a fixed message and stores nothing. One mutex guards the list, and shown()
 * returns a copy, so a test can inspect it while other threads go on showing.
 */
#pragma once
// A desktop that keeps the notifications it was asked to show (from any thread).
#include <mutex>
#include <string>
#include <vector>

#include "platform/notify/desktop_notifier.h"

namespace platform_test {

class FakeNotifier final : public Kestrel::Platform::DesktopNotifier {
public:
    struct Shown {
        std::string title, text, icon;
        bool operator==(const Shown&) const = default;
    };
    bool refuse = false;

    bool Show(const std::string& title, const std::string& text, const std::string& icon, std::string* error) override {
        std::lock_guard lock(mutex_);
        if (refuse) {
            if (error) *error = "the desktop said no";
            return false;
        }
        shown_.push_back({title, text, icon});
        return true;
    }
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
};

}  // namespace platform_test
