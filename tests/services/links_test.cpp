// The outside links, the player's id on the clipboard, the platform's game services and
// sharing, each against a double of its platform service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/profile/kestrel_prefs.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/services/game_services_list.h"
#include "engine/ui/graphic.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Kestrel::Engine::RuntimePlatform;
using Kestrel::Engine::SystemLanguage;

// Drives ServiceAssistant by button actions and direct calls, and checks what reaches the outside:
// the addresses recorded in opened, the clipboard string, the game services and share doubles, and
// the tracked events. A test sets the profile, platform or language first, shows a page, presses,
// and settles before it reads the current page. The recorders accumulate over a whole test, so
// loops over cases clear what they count before each press. The fixture's TearDown puts platform
// and language back.
class Links : public ServicesTest {};

// Privacy and terms have a Korean page of their own, so each appears twice with only the language
// changed; the tracked name is the same for both languages.
TEST_F(Links, EachLinkOpensItsAddressAndIsTracked) {
    Show("Settings");
    profile().current_level = 4;
    struct Case {
        const char* action;
        SystemLanguage language;
        std::string url;
        const char* tracked;
    } cases[] = {
        {"HelpShiftSupport", SystemLanguage::English, "https://plumtide.example/support", "helpdesk"},
        {"VisitFanpage", SystemLanguage::English, "https://plumtide.example/community", "visitfanpage"},
        {"OpenPrivacyURL", SystemLanguage::English, "https://plumtide.example/policy/privacy.html", "privacy"},
        {"OpenPrivacyURL", SystemLanguage::Korean, "https://plumtide.example/policy/privacy_kr.html", "privacy"},
        {"OpenTermsURL", SystemLanguage::English, "https://plumtide.example/policy/terms.html", "terms"},
        {"OpenTermsURL", SystemLanguage::Korean, "https://plumtide.example/policy/terms_kr.html", "terms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        events.events.clear();
        Application::systemLanguage = c.language;
        Press(c.action);
        EXPECT_EQ(opened, std::vector<std::string>{c.url});
        // ASSERT rather than EXPECT, because the next line indexes element 0 and must not run on
        // an empty list.
        ASSERT_EQ(Tracked("c_button").size(), 1u);
        // The options are the page, the level padded to four digits (4 becomes level0004) and the
        // link's own name.
        EXPECT_EQ(Options(Tracked("c_button")[0]), (std::vector<std::string>{"settings", "level0004", c.tracked}));
    }
}

// The link is a store prefix followed by an id: the ios_AppID set here on iOS, the package name
// elsewhere. The amazonStore flag picks between the two Android stores, so Android is listed
// twice. With an empty prefix the whole link is empty, not a bare package name.
TEST_F(Links, TheStorePageDependsOnThePlatformAndIsNotOpenedWhereThereIsNone) {
    Kestrel::ProjectParameters::main->ios_AppID = "1234567";
    Kestrel::ServiceSettings& s = services().settings;
    struct Case {
        RuntimePlatform platform;
        bool amazon;
        std::string link;
    } cases[] = {
        {RuntimePlatform::IPhonePlayer, false, "https://apps.apple.com/app/id1234567"},
        {RuntimePlatform::Android, false, "https://play.google.com/store/apps/details?id=com.kestrel.plumtide"},
        {RuntimePlatform::Android, true, "https://www.amazon.com/gp/mas/dl/android?p=com.kestrel.plumtide"},
        {RuntimePlatform::LinuxPlayer, false, "https://plumtide.example/download/com.kestrel.plumtide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Application::platform = c.platform;
        s.amazonStore = c.amazon;
        EXPECT_EQ(services().GetAppLink(), c.link);
    }
    Application::platform = RuntimePlatform::LinuxPlayer;
    s.storePrefixDesktop.clear();
    EXPECT_EQ(services().GetAppLink(), "");
    Show("Update");
    opened.clear();
    // With an empty link the press opens nothing, yet it still closes the Update page and is
    // tracked like any other button.
    Press("DownloadUpdate");
    EXPECT_TRUE(opened.empty()) << "no store here: nothing is opened";
    Settle();
    EXPECT_FALSE(ui().GetPanelVisible("Update"));
    // Events are not cleared in this test, so a count of one also shows that the GetAppLink calls
    // above track no button press.
    ASSERT_EQ(Tracked("c_button").size(), 1u);
    EXPECT_EQ(Options(Tracked("c_button")[0]).back(), "update");
}

TEST_F(Links, TheSettingsFileIsReadAndRefusedWhole) {
    Kestrel::ServiceSettings s;
    std::string error;
    ASSERT_TRUE(s.Read(R"({"fanPage": "https://a.example", "storeLinkPrefix": {"ios": "https://i.example/"}, "amazonStore": true})", &error));
    EXPECT_EQ(s.fanPage, "https://a.example");
    EXPECT_EQ(s.storePrefixIos, "https://i.example/");
    EXPECT_TRUE(s.amazonStore);
    // The entries fail in different ways: not an object, cut short, then a wrong type where a
    // string, an object and a bool belong. The last pairs a valid helpDesk with a null shareLink,
    // so storing fields while still reading would leave the new helpDesk behind.
    for (const char* bad : {"[]", "{", R"({"fanPage": 3})", R"({"storeLinkPrefix": "x"})", R"({"amazonStore": "yes"})",
                            R"({"helpDesk": "https://b.example", "shareLink": null})"}) {
        SCOPED_TRACE(bad);
        // The copy holds the state after the good read, which each refusal must leave in place.
        Kestrel::ServiceSettings before = s;
        EXPECT_FALSE(s.Read(bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(s.helpDesk, before.helpDesk) << "nothing of a refused file is applied";
    }
}

TEST_F(Links, ThePlayersIdGoesToTheClipboard) {
    // Both identities are stored, so the first copy shows that the guest one is chosen while no
    // social layer is installed.
    Kestrel::KestrelPrefs::SetString("prefsGuestIdentity", "eu-west-1:guest-1");
    Kestrel::KestrelPrefs::SetString("prefsFBIdentity", "eu-west-1:social-1");
    // The backend's client, which knows the cloud identity.
    fx->world.CreateGameObject("ServerAssistant")->AddComponent<Kestrel::ServerAssistant>();
    Show("Settings");
    Press("ClipBoardCopy");
    EXPECT_EQ(clipboard, "eu-west-1:guest-1") << "a guest's cloud identity";
    // From here IsLoggedIn answers true and FbId answers 10002, which wins over both stored
    // identities.
    Kestrel::SocialState::Install(&social);
    Press("ClipBoardCopy");
    EXPECT_EQ(clipboard, "10002") << "the social id when signed in";
    Settle();
    EXPECT_EQ(ui().CurrentPage, "Settings") << "the desktop has no copy notice";

    Application::platform = RuntimePlatform::Android;
    // On Android the same press also brings up the Clipboard page, and going back from it must
    // land on Settings again.
    Press("ClipBoardCopy");
    Settle();
    EXPECT_EQ(ui().CurrentPage, "Clipboard");
    Press("ShowPreviousPage");
    Settle();
    EXPECT_EQ(ui().CurrentPage, "Settings");
}

TEST_F(Links, WithoutAnIdTheClipboardIsLeftAsItWas) {
    // Android is chosen because a successful copy shows its notice there; on the desktop the page
    // check would pass either way. The test creates no ServerAssistant and installs no social
    // layer, so there is no id to copy.
    Application::platform = RuntimePlatform::Android;
    Show("Settings");
    Press("ClipBoardCopy");
    Settle();
    EXPECT_EQ(clipboard, "what the player had");
    EXPECT_EQ(ui().CurrentPage, "Settings") << "nothing copied: no notice";
}

// A player already signed in goes straight to the page with 0 sign-in calls. Otherwise one sign-in
// is tried, and only its success leads on; a failed one leaves the player on Settings with nothing
// shown.
TEST_F(Links, AchievementsAreShownOnceSignedIn) {
    struct Case {
        bool signedIn;
        bool signInSucceeds;
        int signIns;
        bool shown;
    } cases[] = {{true, true, 0, true}, {false, true, 1, true}, {false, false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signed in " << c.signedIn << ", sign-in works " << c.signInSucceeds);
        gameServices.signedIn = c.signedIn;
        gameServices.signInSucceeds = c.signInSucceeds;
        gameServices.authenticateCalls = 0;
        gameServices.shown.clear();
        Show("Settings");
        Press("ShowAchivements");
        Settle();
        EXPECT_EQ(gameServices.authenticateCalls, c.signIns);
        EXPECT_EQ(gameServices.shown.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(ui().CurrentPage, c.shown ? "GameServices" : "Settings");
    }
    // The last event comes from the case whose sign-in failed, so the press is tracked whether or
    // not the page is reached.
    EXPECT_EQ(Options(Tracked("c_button").back()).back(), "link_achivements");
}

TEST_F(Links, TheLeaderboardGetsTheCurrentLevelAndIsShown) {
    profile().current_level = 37;
    // Starting signed out makes one press cover the sign-in, the report of level 37 as a score and
    // the opening of the page.
    gameServices.signedIn = false;
    Show("Settings");
    Press("ShowLeaderBoard");
    Settle();
    EXPECT_EQ(gameServices.authenticateCalls, 1);
    ASSERT_EQ(gameServices.reports.size(), 1u);
    EXPECT_EQ(gameServices.reports[0].kind, "score");
    EXPECT_EQ(gameServices.reports[0].id, "plumtide.level");
    EXPECT_EQ(gameServices.reports[0].value, 37);
    EXPECT_EQ(ui().CurrentPage, "GameServices");
    ASSERT_EQ(Tracked("c_button").size(), 1u) << "one press, one event, sign-in or not";
    EXPECT_EQ(Options(Tracked("c_button")[0]).back(), "link_leaderboard");
}

TEST_F(Links, TheGameServicesPageListsWhatWasReported) {
    // The reports go straight into the double, as if made earlier in play. They cover a finished
    // ladder (100 reads Done), a partial one (40.5 appears as 40%) and an id that belongs to no
    // ladder.
    gameServices.signedIn = true;
    gameServices.ReportProgress("plumtide.game_win", 100);
    gameServices.ReportProgress("plumtide.quest_spin", 40.5);
    gameServices.ReportProgress("some.other", 100);
    gameServices.ReportScore("plumtide.level", 21);
    Show("Settings");
    // This press reports the player's current level as well, so the 21 checked below is what the
    // page shows even after that second score.
    Press("ShowLeaderBoard");
    Settle();
    ASSERT_EQ(ui().CurrentPage, "GameServices");
    Kestrel::CPanel* panel = ui().FindPanel("GameServices");
    std::vector<std::string> texts;
    // Passing false leaves out inactive objects, so the list holds what the player can see and a
    // hidden "No achievement reported yet." would not count.
    for (Kestrel::Engine::Text* t : panel->gameObject->GetComponentsInChildren<Kestrel::Engine::Text>(false)) texts.push_back(t->text);
    auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
    EXPECT_TRUE(has("Winner")) << "the ladder's title for its platform id";
    EXPECT_TRUE(has("Lucky spinner"));
    EXPECT_TRUE(has("some.other")) << "an id of no ladder shows as itself";
    EXPECT_TRUE(has("Done"));
    EXPECT_TRUE(has("40%"));
    EXPECT_TRUE(has("Best level on the leaderboard: 21"));
    EXPECT_FALSE(has("No achievement reported yet."));
}

TEST_F(Links, SharingWaitsForTheFinishedFrameThenSharesTheLinkWithItsText) {
    profile().current_level = 6;
    bool called = false;
    // The call only starts the work: the request is made once a frame has run, because the
    // screenshot has to show a finished picture. The callback, the achievement count and the event
    // are checked after that frame.
    services().Sharing(true, [&] { called = true; });
    EXPECT_TRUE(sharing.requests.empty()) << "not before the frame has been drawn";
    fx->RunFrames(1);
    ASSERT_EQ(sharing.requests.size(), 1u);
    // This refers into the double's own list, so it is read only before SharingJust adds another
    // request.
    const Kestrel::Engine::ShareRequest& r = sharing.requests[0];
    EXPECT_EQ(r.text, "Plum Tide : Sweet Match3 Puzzle - DOWNLOAD NOW!");
    EXPECT_EQ(r.link, "https://plumtide.example/play");
    EXPECT_TRUE(r.withScreenshot);
    EXPECT_EQ(r.screenshotName, "screenshot");
    EXPECT_TRUE(called);
    EXPECT_EQ(profile().achievements["facebook_share"].count, 1);
    ASSERT_EQ(Tracked("c_scene_win").size(), 1u);
    EXPECT_EQ(Options(Tracked("c_scene_win")[0]), (std::vector<std::string>{"level0006", "share"}));

    // SharingJust needs no picture, so its request is there at once, without a frame in between.
    services().SharingJust();
    ASSERT_EQ(sharing.requests.size(), 2u);
    EXPECT_FALSE(sharing.requests[1].withScreenshot);
    EXPECT_EQ(sharing.requests[1].link, "https://plumtide.example/play");
    EXPECT_EQ(profile().achievements["facebook_share"].count, 1) << "only the result's share counts";
}

TEST_F(Links, TheWinPagesShareGoesOnToTheNextLevel) {
    ASSERT_TRUE(fx->Play("R G B Y\nG B Y R\nB Y R G\nY R R B"));
    Show("YouWin");
    Press("ShareNextLevel");
    fx->RunFrames(2);
    ASSERT_EQ(sharing.requests.size(), 1u);
    EXPECT_TRUE(sharing.requests[0].withScreenshot);
    Settle();
    // Only leaving YouWin is checked, since other pages may come before the next level.
    EXPECT_NE(ui().CurrentPage, "YouWin") << "on to what comes before the next level, or the level";
}

}  // namespace
}  // namespace ServicesTests
