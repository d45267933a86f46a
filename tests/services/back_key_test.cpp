// The back key (Escape on the desktop): the quit question on the map and the title, the
// settings over a level in play, nothing elsewhere; and P, the desktop's pause key.
#include <gtest/gtest.h>

#include <string>

#include "engine/input.h"
#include "game/session/session_assistant.h"
#include "tests/services/services_fixture.h"

namespace ServicesTests {
namespace {

using Kestrel::Engine::KeyCode;

class BackKey : public ServicesTest {};

TEST_F(BackKey, OnTheMapAndTheTitleItAsksWhetherToQuit) {
    for (const char* page : {"LevelList", "TitleUI"}) {
        SCOPED_TRACE(page);
        Show(page);
        Key(KeyCode::Escape);
        Settle();
        EXPECT_EQ(ui().CurrentPage, "Quitthegame");
        // Staying goes back to where the player was.
        Press("ShowPreviousPage");
        Settle();
        EXPECT_EQ(ui().CurrentPage, page);
    }
    EXPECT_FALSE(Application::quitRequested());
    Show("LevelList");
    Key(KeyCode::Escape);
    Settle();
    Press("Quit");
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuit();
}

TEST_F(BackKey, OverALevelInPlayItOpensTheSettings) {
    ASSERT_TRUE(fx->Play("R G B Y\nG B Y R\nB Y R G\nY R R B"));
    Settle();
    ASSERT_EQ(ui().CurrentPage, "Field");
    Key(KeyCode::Escape);
    Settle();
    EXPECT_EQ(ui().CurrentPage, "SettingsInGame");
    Key(KeyCode::Escape);
    Settle();
    EXPECT_EQ(ui().CurrentPage, "SettingsInGame") << "on any other page the key does nothing";
}

TEST_F(BackKey, OnOtherPagesItDoesNothing) {
    for (const char* page : {"Shop", "Achievements", "DailyQuest", "Settings", "YouWin"}) {
        SCOPED_TRACE(page);
        Show(page);
        Key(KeyCode::Escape);
        Settle();
        EXPECT_EQ(ui().CurrentPage, page);
    }
}

TEST_F(BackKey, PPausesALevelAndResumesIt) {
    ASSERT_TRUE(fx->Play("R G B Y\nG B Y R\nB Y R G\nY R R B"));
    Settle();
    Key(KeyCode::P);
    Settle();
    EXPECT_EQ(ui().CurrentPage, "Pause");
    Key(KeyCode::P);
    Settle();
    EXPECT_EQ(ui().CurrentPage, "Field");
    // Not a key of the phone's.
    Application::platform = Kestrel::Engine::RuntimePlatform::Android;
    Key(KeyCode::P);
    Settle();
    EXPECT_EQ(ui().CurrentPage, "Field");
}

}  // namespace
}  // namespace ServicesTests
