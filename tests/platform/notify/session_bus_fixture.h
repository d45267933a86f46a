#pragma once
// A private session bus for the test process (a dbus-daemon of its own, at a socket in a
// temporary folder) and a notification service on it that keeps what it is sent, so the real
// libnotify and notify-send paths run without touching the desktop's own bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/platform_test_support.h"

namespace platform_test {

struct ReceivedNotification {
    std::string appName, icon, summary, body;
};

class FakeNotificationService {
public:
    explicit FakeNotificationService(std::string address);
    ~FakeNotificationService();
    bool running() const { return ready_; }
    std::vector<ReceivedNotification> received() const;

private:
    void Serve();
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
                       GDBusMethodInvocation* invocation, gpointer self);

    std::string address_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable started_;
    bool ready_ = false, done_ = false;
    std::vector<ReceivedNotification> received_;
    std::thread thread_;
};

class SessionBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static std::string address_;
    static std::string whyNoBus_;
    static int daemonPid_;
    static std::unique_ptr<TempFolder> folder_;
};

}  // namespace platform_test
