// The application's pause notification: what the platform reports reaches every listener, once
// for each change and in order.
#include <gtest/gtest.h>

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
