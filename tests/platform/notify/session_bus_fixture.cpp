#include "tests/platform/notify/session_bus_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/notify/process_runner.h"

namespace platform_test {
namespace {

// GDBus checks incoming calls against this description and answers unknown methods or wrong
// argument types itself. OnCall therefore sees only these four methods, and a method added here
// needs a branch there.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

}  // namespace

std::string SessionBusTest::address_;
std::string SessionBusTest::whyNoBus_;
int SessionBusTest::daemonPid_ = -1;
std::unique_ptr<TempFolder> SessionBusTest::folder_;

// Returns only once Serve has either claimed the name or given up, so running() gives a settled
// answer straight after construction and a client can send at once.
FakeNotificationService::FakeNotificationService(std::string address) : address_(std::move(address)) {
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [&] { return ready_ || done_; });
}

FakeNotificationService::~FakeNotificationService() {
    {
        std::lock_guard lock(mutex_);
        // Null when the start failed; Serve also clears it under this mutex before its thread
        // ends.
        if (loop_) g_main_loop_quit(loop_);
    }
    thread_.join();
}

std::vector<ReceivedNotification> FakeNotificationService::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void FakeNotificationService::OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                     GVariant* args, GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<FakeNotificationService*>(self);
    std::string name = method;
    if (name == "GetCapabilities") {
        // The "^as" format reads a C array of strings up to the null at its end.
        const gchar* caps[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "plumtide-tests", "1", "1.2"));
    } else if (name == "CloseNotification") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        // The branch for Notify, the one method left over from the description.
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        // The "&s" strings point into args and are not copied, so they last only as long as args
        // does. The null places skip the id to replace, the actions, the hints and the timeout.
        g_variant_get(args, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, &icon, &summary, &body, nullptr, nullptr, nullptr);
        std::lock_guard lock(service->mutex_);
        service->received_.push_back({app, icon, summary, body});
        // The id is the count after adding, so the first notification gets 1 and the reply is not
        // 0, which the protocol rules out as an id.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", guint32(service->received_.size())));
    }
}

void FakeNotificationService::Serve() {
    context_ = g_main_context_new();
    // Must come before the object is registered: GDBus delivers method calls in the context that
    // was the thread's default at registration, and this is the context the loop below runs.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    bool ok = connection_ != nullptr;
    if (ok) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeNotificationService::OnCall, nullptr, nullptr, {}};
        // The object is exported before the name is requested, so a client that finds the name
        // also finds the object.
        ok = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this,
                                               nullptr, nullptr) != 0;
        // The registration keeps its own reference to the interface description.
        g_dbus_node_info_unref(node);
        GVariant* answer = ok ? g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                            "org.freedesktop.DBus", "RequestName",
                                                            g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr)
                              : nullptr;
        if (answer) {
            guint32 reply = 0;
            g_variant_get(answer, "(u)", &reply);
            // Any other reply, such as being queued behind another owner, counts as a failed
            // start.
            ok = reply == 1;  // the primary owner
            g_variant_unref(answer);
        } else {
            ok = false;
        }
    }
    if (error) g_error_free(error);
    {
        // The outcome is published under the mutex the constructor waits with, so it cannot miss
        // the wake-up. Exactly one of ready_ and done_ becomes true.
        std::lock_guard lock(mutex_);
        if (ok) loop_ = g_main_loop_new(context_, FALSE);
        ready_ = ok;
        done_ = !ok;
    }
    started_.notify_all();
    if (ok) g_main_loop_run(loop_);
    {
        std::lock_guard lock(mutex_);
        if (loop_) g_main_loop_unref(loop_);
        loop_ = nullptr;
    }
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
}

// Leaves address_ empty on each failure path, which is what SetUp tests to decide whether to skip.
void SessionBusTest::SetUpTestSuite() {
    std::string daemon = Kestrel::Platform::FindExecutable("dbus-daemon");
    if (daemon.empty()) {
        whyNoBus_ = "dbus-daemon is not installed";
        return;
    }
    folder_ = std::make_unique<TempFolder>();
    std::string address = "unix:path=" + *folder_ / "bus";
    // With --fork the command returns while the daemon carries on in the background, so its
    // process id has to be read from the printed output.
    Kestrel::Platform::ProcessResult r = Kestrel::Platform::SpawnProcessRunner(10).Run(
        {daemon, "--session", "--fork", "--nopidfile", "--address=" + address, "--print-pid=1"});
    // Output without a leading number gives 0, which the check below treats as a failed start.
    int pid = std::atoi(r.output.c_str());
    if (!r.ok() || pid <= 0) {
        whyNoBus_ = "dbus-daemon did not start: " + r.failure + r.errors;
        return;
    }
    daemonPid_ = pid;
    address_ = address;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    // The process's shared connection would end the process when the bus goes at the end.
    if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(shared, FALSE);
        g_object_unref(shared);
    }
}

void SessionBusTest::TearDownTestSuite() {
    // The forked daemon would otherwise outlive the test process. A suite that never started one
    // has -1 here and sends no signal.
    if (daemonPid_ > 0) ::kill(daemonPid_, SIGTERM);
    daemonPid_ = -1;
    folder_.reset();
}

void SessionBusTest::SetUp() {
    if (address_.empty()) GTEST_SKIP() << "no private session bus: " << whyNoBus_;
}

}  // namespace platform_test
