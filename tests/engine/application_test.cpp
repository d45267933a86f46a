// The application: its pause notification (what the platform reports reaches every listener, once
// for each change and in order) and where its content is.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "engine/application.h"

using Kestrel::Engine::Application;

TEST(ApplicationPause, ListenersHearEachChangeOnceInOrder) {
    Application::SetPaused(false);
    std::vector<bool> heard, second;
    const auto token = Application::onApplicationPause.AddListener([&](bool paused) { heard.push_back(paused); });
    const auto other = Application::onApplicationPause.AddListener([&](bool paused) { second.push_back(paused); });
    // As a window reports it: minimised (and so unfocused), restored, focus lost and found.
    for (bool state : {true, true, false, false, false, true, false}) Application::SetPaused(state);
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(second, heard);
    EXPECT_FALSE(Application::isPaused());

    Application::onApplicationPause.RemoveListener(token);
    Application::SetPaused(true);
    EXPECT_EQ(heard.size(), 4u) << "a listener that left hears nothing more";
    EXPECT_EQ(second.size(), 5u);
    EXPECT_TRUE(Application::isPaused());
    Application::onApplicationPause.RemoveListener(other);
    Application::SetPaused(false);
}

// Where a program finds the content it ships: beside its own folder, in an installed tree (any
// prefix) and in the build tree alike.
TEST(ApplicationContent, FoundFromTheProgramsOwnLocation) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/plumtide-content-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root(pattern);
    auto content = [&](const fs::path& prefix) {
        fs::create_directories(prefix / "share/plumtide/content");
        return (prefix / "share/plumtide/content").string();
    };
    const std::string installed = content(root / "opt/game");
    EXPECT_EQ(Application::ContentPathBeside((root / "opt/game/bin/plumtide").string()), installed);
    EXPECT_EQ(Application::ContentPathBeside((root / "opt/game/sbin/plumtide-server").string()), installed);
    // The build tree: programs one or two folders below the folder whose share/ has it.
    const std::string build = content(root / "build");
    EXPECT_EQ(Application::ContentPathBeside((root / "build/app/plumtide").string()), build);
    EXPECT_EQ(Application::ContentPathBeside((root / "build/tests/engine/test_engine").string()), build);
    // An installed program whose own prefix has no content never borrows another prefix's.
    fs::create_directories(root / "opt/game/local/bin");
    EXPECT_EQ(Application::ContentPathBeside((root / "opt/game/local/bin/plumtide").string()), "");
    EXPECT_EQ(Application::ContentPathBeside((root / "elsewhere/deep/down/below/plumtide").string()), "");
    EXPECT_EQ(Application::ContentPathBeside(""), "");
    fs::remove_all(root);
}
