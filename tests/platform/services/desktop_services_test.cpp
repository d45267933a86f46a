/*
 * Builds the whole set of desktop services with replaced facilities, then drives it through the
 * engine's main() accessors the way a game would. Constructing DesktopServices puts its members
 * behind those accessors, and destroying it must leave objects there that report themselves
 * unavailable. The first test follows one share, one score and one event to the clipboard, the
 * pictures folder, the data files and the fake notifier. The second starts with no session bus and
 * with analytics off.
 */
#include "platform/services/desktop_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/application.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/game_services.h"
#include "engine/services/share_service.h"
#include "tests/support/fake_notifier.h"
#include "platform/notify/running_game_notifications.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

namespace fs = std::filesystem;

// The lambda holds its own shared_ptr to the fake, so the fake lives as long as any copy of these
// facilities, and the test can read shown() through its own pointer. An empty string from
// findProgram stands for a program that is not installed.
DesktopFacilities NoTimersButADesktop(std::shared_ptr<platform_test::FakeNotifier> desktop) {
    DesktopFacilities f;
    f.busReachable = [](std::string*) { return true; };
    f.findProgram = [](const std::string&) { return std::string(); };
    f.makeNotifier = [desktop](const std::string&) { return desktop; };
    return f;
}

TEST(DesktopServices, InstallsEveryServiceForItsLifetime) {
    platform_test::LogCapture log;
    platform_test::TempFolder folder;
    auto desktop = std::make_shared<platform_test::FakeNotifier>();
    std::string clipboard;
    // This hook is global and captures a local by reference, so it has to be cleared before the
    // test returns.
    Engine::Application::clipboardSetter = [&](const std::string& s) { clipboard = s; };
    {
        DesktopServicesOptions options;
        options.dataFolder = folder / "data";
        options.picturesFolder = folder / "Pictures";
        options.frameSource = [](FrameImage& f, std::string*) {
            f.width = f.height = 1;
            f.argb = {0xff336699};
            return true;
        };
        options.facilities = NoTimersButADesktop(desktop);
        DesktopServices services(options);
        ASSERT_NE(services.notifications(), nullptr);
        EXPECT_EQ(&Engine::NotificationService::main(), services.notifications());
        EXPECT_EQ(&Engine::ShareService::main(), &services.sharing());
        EXPECT_EQ(&Engine::GameServices::main(), &services.gameServices());
        EXPECT_EQ(&Engine::AnalyticsSink::main(), &services.events());

        Engine::ShareRequest request;
        request.text = "Plum Tide";
        request.withScreenshot = true;
        Engine::ShareResult result;
        Engine::ShareService::main().Share(request, [&](const Engine::ShareResult& r) { result = r; });
        Engine::GameServices::main().ReportScore("level", 12);
        Engine::AnalyticsSink::main().Log(Engine::MakeTrackingEvent("c_scene_win", "1", Engine::DateTime::Now(), {"12", "share"}));
        // The notifications are drained before the fake's list is read below. The cast is to a
        // reference, so another implementation would throw std::bad_cast instead of yielding a
        // null pointer.
        dynamic_cast<RunningGameNotifications&>(*services.notifications()).Drain();

        ASSERT_TRUE(result.pictureSaved);
        EXPECT_EQ(fs::path(result.picturePath).parent_path(), folder / "Pictures");
        EXPECT_EQ(clipboard, "Plum Tide");
        ASSERT_EQ(desktop->shown().size(), 1u);  // the player is told where the picture went
        EXPECT_NE(desktop->shown()[0].text.find(result.picturePath), std::string::npos);
        EXPECT_TRUE(fs::exists(folder / "data/game_services.json"));
        EXPECT_TRUE(fs::exists(folder / "data/events.ndjson"));
    }
    Engine::Application::clipboardSetter = nullptr;
    // The services went out of scope with the block above. The accessors must still return
    // something that can be called, not a reference to a destroyed object.
    EXPECT_FALSE(Engine::NotificationService::main().available());
    EXPECT_FALSE(Engine::ShareService::main().available());
    EXPECT_FALSE(Engine::GameServices::main().available());
    EXPECT_FALSE(Engine::AnalyticsSink::main().enabled());
}

TEST(DesktopServices, WithoutNotificationsTheRestStillWorks) {
    platform_test::LogCapture log;
    platform_test::TempFolder folder;
    DesktopServicesOptions options;
    options.dataFolder = folder.path();
    options.analytics = false;
    // With the bus unreachable there is no notification service at all, so notifications() is
    // null, while the engine accessor still answers with an unavailable one.
    options.facilities.busReachable = [](std::string* why) {
        *why = "no session bus";
        return false;
    };
    DesktopServices services(options);
    EXPECT_EQ(services.notifications(), nullptr);
    EXPECT_FALSE(Engine::NotificationService::main().available());
    Engine::ShareResult result;
    // An empty request has no text, link or picture. The callback runs before Share returns, which
    // is why the result can be read on the next line.
    Engine::ShareService::main().Share({}, [&](const Engine::ShareResult& r) { result = r; });
    EXPECT_EQ(result.error, "nothing to share");
    Engine::AnalyticsSink::main().Log(Engine::MakeTrackingEvent("user", "", Engine::DateTime::Now(), {}));
    EXPECT_FALSE(fs::exists(folder / "events.ndjson"));
}

}  // namespace
}  // namespace Kestrel::Platform
