// The settings: the four switches of the pages (each showing "disable" while off, stored as
// "True"/"False"), notifications switched off cancelling what is pending, battery saving halving
// the frame rate, and the slider that shows a stored value.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/local_notifications.h"
#include "game/services/frame_assistant.h"
#include "game/services/notification_assistant.h"
#include "game/services/settings_toggle.h"
#include "game/services/slider_value_from_memory.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/page_table.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Kestrel::NotiType;
using Kestrel::SettingsToggle;

// Checks that a setting, its stored text and its switch on the page agree. A click on a
// SettingsToggle changes the setting held by the audio, notification or frame assistant, which
// stores it in KestrelPrefs and applies it, and the switch then shows or hides its "disable"
// child. The tests approach this from each end: by clicking, by calling an assistant directly, and
// by starting new assistants on the same store. Others call Build on bare objects to check the
// conditions a page layout has to meet.
class Settings : public ServicesTest {
protected:
    // Finds the switches by the name of their object, which is also the name of their setting.
    // Passing true includes inactive ones, so a hidden switch is found too; an unknown panel gives
    // an empty map.
    std::map<std::string, SettingsToggle*> Switches(std::string_view panel) {
        std::map<std::string, SettingsToggle*> out;
        Kestrel::CPanel* p = ui().FindPanel(panel);
        if (!p) return out;
        for (SettingsToggle* t : p->gameObject->GetComponentsInChildren<SettingsToggle>(true)) out[t->gameObject->name] = t;
        return out;
    }
    // Invokes the button's handler directly, so the effect can be checked without running a frame.
    static void Click(SettingsToggle* t) { t->GetComponent<Kestrel::Engine::Button>()->onClick.Invoke(); }
    // The sense is inverted: the child being active means that the setting is off.
    static bool ShowsOff(SettingsToggle* t) { return t->disable.get()->activeSelf(); }
};

// Battery is the one setting that starts off; the others start on. Two clicks take each through
// both states and back. The stored text follows the setting and not the child, so Music after one
// click is "False" with "disable" showing.
TEST_F(Settings, EverySwitchOfTheMapsSettingsFlipsItsSettingAndShowsIt) {
    Show("Settings");
    auto switches = Switches("Settings");
    ASSERT_EQ(switches.size(), 4u);
    struct Case {
        const char* name;
        const char* key;
        bool initially;
    } cases[] = {
        {"Music", "set_Music", true},
        {"SFX", "set_SFX", true},
        {"Notification", "set_Notification", true},
        {"Battery", "set_Battery", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsToggle* t = switches[c.name];
        // Indexing the map with a missing name yields a null pointer, so this has to stop the test
        // before the switch is used.
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->gameObject->activeInHierarchy()) << "every switch works on the desktop";
        EXPECT_EQ(t->IsOn(), c.initially);
        EXPECT_EQ(ShowsOff(t), !c.initially);
        Click(t);
        EXPECT_EQ(t->IsOn(), !c.initially);
        EXPECT_EQ(ShowsOff(t), c.initially);
        EXPECT_EQ(Kestrel::KestrelPrefs::GetString(c.key), c.initially ? "False" : "True");
        Click(t);
        EXPECT_EQ(t->IsOn(), c.initially);
        EXPECT_EQ(Kestrel::KestrelPrefs::GetString(c.key), c.initially ? "True" : "False");
    }
}

TEST_F(Settings, ASwitchShowsASettingChangedElsewhereWhenShownAgain) {
    Show("SettingsInGame");
    auto switches = Switches("SettingsInGame");
    ASSERT_EQ(switches.size(), 2u) << "music and sound in a level";
    Show("LevelList");
    // Changed while the page is hidden and without touching its switch, so the switch can only be
    // right if it reads the setting again when shown. Music is checked as well, to see that it
    // stays as it was.
    Kestrel::AudioAssistant::main->SetSfxOn(false);
    Show("SettingsInGame");
    EXPECT_TRUE(ShowsOff(switches["SFX"]));
    EXPECT_FALSE(ShowsOff(switches["Music"]));
}

TEST_F(Settings, NotificationsSwitchedOffCancelEveryKindAndScheduleNothing) {
    Kestrel::NotificationAssistant& n = *Kestrel::NotificationAssistant::main;
    n.SendNotification(NotiType::noti_daily, 3600);
    n.SendNotification(NotiType::noti_lifefull, 600);
    ASSERT_EQ(notifications.pendingByKind.size(), 2u);
    // A reference into the double's map, valid only while the entry is pending, so it is read
    // before the switch-off below removes it.
    const auto& daily = notifications.pendingByKind.at("noti_daily");
    EXPECT_EQ(daily.id, 1);
    EXPECT_EQ(daily.title, "Plum Tide");
    EXPECT_EQ(daily.text, "A new daily reward is waiting for you!");
    EXPECT_EQ(daily.smallIcon, "icon_res");
    EXPECT_DOUBLE_EQ(daily.delaySeconds, 3600);

    notifications.calls.clear();
    n.SetNotificationOn(false);
    EXPECT_TRUE(notifications.pendingByKind.empty());
    std::vector<std::string> cancelled;
    for (const auto& call : notifications.calls) cancelled.push_back(call.op + " " + call.kind);
    // Three cancels are expected though only two kinds were pending: each kind is cancelled
    // without asking whether anything is scheduled.
    EXPECT_EQ(cancelled, (std::vector<std::string>{"cancel noti_lifefull", "cancel noti_daily", "cancel noti_hourly"}));

    notifications.calls.clear();
    // Sent through the static entry point that other parts of the game can use, which has to
    // respect the switch too. Not even a cancel may reach the platform.
    Kestrel::LocalNotifications::Send(NotiType::noti_hourly, 60);
    EXPECT_TRUE(notifications.calls.empty()) << "switched off: skipped without a word";
    n.SetNotificationOn(true);
    Kestrel::LocalNotifications::Send(NotiType::noti_hourly, 60);
    EXPECT_EQ(notifications.pendingByKind.count("noti_hourly"), 1u);
}

TEST_F(Settings, ANotificationReplacesThePendingOneOfItsKind) {
    Kestrel::NotificationAssistant& n = *Kestrel::NotificationAssistant::main;
    n.SendNotification(NotiType::noti_hourly, 100);
    notifications.calls.clear();
    // The second send cancels first and schedules after, which leaves one pending notification per
    // kind, here the one with 200 seconds. In the reverse order the cancel would remove the new
    // one.
    n.SendNotification(NotiType::noti_hourly, 200);
    ASSERT_EQ(notifications.calls.size(), 2u);
    EXPECT_EQ(notifications.calls[0].op, "cancel");
    EXPECT_EQ(notifications.calls[1].op, "schedule");
    EXPECT_DOUBLE_EQ(notifications.pendingByKind.at("noti_hourly").delaySeconds, 200);
    n.CancelNotification(NotiType::noti_hourly);
    EXPECT_TRUE(notifications.pendingByKind.empty());
}

TEST_F(Settings, BatterySavingHalvesTheFrameRateAtOnce) {
    Kestrel::FrameAssistant& frames = *Kestrel::FrameAssistant::main;
    EXPECT_EQ(Application::targetFrameRate, 60);
    // The new rate of 30 is in place as soon as the call returns, with no frame run, and switching
    // back restores the full 60.
    frames.SetBattery(true);
    EXPECT_EQ(Application::targetFrameRate, 30);
    EXPECT_EQ(Kestrel::KestrelPrefs::GetString("set_Battery"), "True");
    frames.SetBattery(false);
    EXPECT_EQ(Application::targetFrameRate, 60);
    EXPECT_EQ(Kestrel::KestrelPrefs::GetString("set_Battery"), "False");
}

TEST_F(Settings, TheStoredSwitchesApplyAtTheNextStart) {
    Kestrel::FrameAssistant::main->SetBattery(true);
    Kestrel::NotificationAssistant::main->SetNotificationOn(false);
    // A new scene on the same store, as the next start of the game.
    Kestrel::Engine::World world;
    // The components take up the stored values as they are added, so the checks can follow
    // directly without a frame or a setter call.
    auto* frames = world.CreateGameObject("FrameAssistant")->AddComponent<Kestrel::FrameAssistant>();
    auto* n = world.CreateGameObject("NotificationAssistant")->AddComponent<Kestrel::NotificationAssistant>();
    EXPECT_TRUE(frames->isBattery);
    EXPECT_EQ(Application::targetFrameRate, 30);
    EXPECT_FALSE(n->isNotification);
}

// OnlyMobile hides the whole row, and only on the desktop: the same parameter leaves it visible on
// Android and iOS, and without it the row shows on Linux too.
TEST_F(Settings, AnOnlyMobileSwitchIsHiddenOnTheDesktop) {
    struct Case {
        Kestrel::Engine::RuntimePlatform platform;
        bool onlyMobile;
        bool shown;
    } cases[] = {
        {Kestrel::Engine::RuntimePlatform::LinuxPlayer, true, false},
        {Kestrel::Engine::RuntimePlatform::LinuxPlayer, false, true},
        {Kestrel::Engine::RuntimePlatform::Android, true, true},
        {Kestrel::Engine::RuntimePlatform::IPhonePlayer, true, true},
    };
    for (const Case& c : cases) {
        Application::platform = c.platform;
        Kestrel::Engine::GameObject* row = fx->world.CreateUIObject("Battery");
        // Build refuses a switch without this child, so it has to exist before the call.
        fx->world.CreateUIObject("disable", row->transform);
        Kestrel::Engine::Json params = Kestrel::Engine::Json::object();
        params["OnlyMobile"] = c.onlyMobile;
        std::string error;
        ASSERT_TRUE(SettingsToggle::Build(*row, params, &error)) << error;
        EXPECT_EQ(row->activeSelf(), c.shown);
    }
}

TEST_F(Settings, ASwitchMustBeNamedAfterItsSettingAndHaveItsDisableChild) {
    std::string error;
    // This object has the child but a name that matches no setting, and the next has a proper name
    // but no child, so each refusal has a single cause. The message must mention the wrong name or
    // the missing part, so that a layout mistake can be found.
    Kestrel::Engine::GameObject* wrong = fx->world.CreateUIObject("Volume");
    fx->world.CreateUIObject("disable", wrong->transform);
    EXPECT_FALSE(SettingsToggle::Build(*wrong, Kestrel::Engine::Json::object(), &error));
    EXPECT_NE(error.find("Volume"), std::string::npos) << error;
    Kestrel::Engine::GameObject* bare = fx->world.CreateUIObject("Music");
    EXPECT_FALSE(SettingsToggle::Build(*bare, Kestrel::Engine::Json::object(), &error));
    EXPECT_NE(error.find("disable"), std::string::npos) << error;
}

TEST_F(Settings, TheSliderShowsTheStoredValueWhenShown) {
    Kestrel::Engine::GameObject* element = fx->world.CreateUIObject("Volume");
    auto* slider = element->AddComponent<Kestrel::Engine::Slider>();
    slider->value = 0.5f;
    Kestrel::Engine::Json params = Kestrel::Engine::Json::object();
    params["key"] = "set_Volume";
    std::string error;
    ASSERT_TRUE(Kestrel::SliderValueFromMemory::Build(*element, params, &error)) << error;
    EXPECT_FLOAT_EQ(slider->value, 0.5f) << "nothing stored: as laid out";
    // The stored text is turned into a number within the slider's range: "7" ends at 1, and
    // "soft", which is no number, at 0. The final 0.75 shows that a bad value does not stop later
    // ones from being read.
    for (auto [stored, shown] : {std::pair{"0.25", 0.25f}, std::pair{"7", 1.f}, std::pair{"soft", 0.f}, std::pair{"0.75", 0.75f}}) {
        SCOPED_TRACE(stored);
        Kestrel::KestrelPrefs::SetString("set_Volume", stored);
        // Hiding and showing the element is what makes it read the store again; writing the
        // preference alone does not move the slider.
        element->SetActive(false);
        element->SetActive(true);
        EXPECT_FLOAT_EQ(slider->value, shown);
    }
}

}  // namespace
}  // namespace ServicesTests
