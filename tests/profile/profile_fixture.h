/*
 * Puts the process-wide state that profile code reads into a known condition before each test and
 * undoes it afterwards. Fixtures derive from `ProfileTest`, calling its `SetUp` before they build
 * anything on the store or clock and its `TearDown` after that is gone. Time stands still until a
 * test moves it, because the installed clock returns one shared count of UTC ticks.
 */
#pragma once
// Shared set-up of the profile tests: an in-memory store, a clock the test moves, a fixed time
// zone, nobody signed in, and the log captured.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/user_profile_utils.h"
#include "game/profile/social_state.h"

namespace profile_test {

// `inline` gives the test files one common count. It is a global because the clock is installed as
// a plain function, which can capture nothing.
inline int64_t g_utcNow = 0;
inline int64_t TestClock() { return g_utcNow; }

// A signed-in player with a given id.
struct FakeSignIn : Kestrel::ISocialState {
    std::string id;
    explicit FakeSignIn(std::string i) : id(std::move(i)) {}
    bool IsInitialized() const override { return true; }
    bool IsLoggedIn() const override { return true; }
    std::string FbId() const override { return id; }
    std::string AccessToken() const override { return "token"; }
    std::string UserName() const override { return "Player"; }
    std::string Email() const override { return ""; }
};

class ProfileTest : public ::testing::Test {
protected:
    std::string savedTz;
    // Tells a TZ that was not set from one set to empty text, so TearDown can restore either.
    bool hadTz = false;
    std::vector<std::string> warnings;
    Kestrel::Engine::Log::Sink previousSink;

    void SetUp() override {
        if (const char* tz = getenv("TZ")) {
            savedTz = tz;
            hadTz = true;
        }
        // Has to come before the local time is set, which is turned into UTC by this zone: noon in
        // Seoul is 03:00 UTC.
        SetZone("Asia/Seoul");  // +9, no daylight saving
        Kestrel::Engine::KeyValueStore::SetMain(std::make_unique<Kestrel::Engine::KeyValueStore>());
        // 2026-03-10 12:00 local.
        SetLocalNow(Kestrel::Engine::DateTime::FromParts(2026, 3, 10, 12, 0, 0, Kestrel::Engine::DateTimeKind::Local));
        Kestrel::Engine::DateTime::SetClockForTesting(&TestClock);
        // A fixed seed makes random draws the same in every run.
        Kestrel::Engine::Random::InitState(7);
        Kestrel::UserProfileUtils::onAttendance = nullptr;
        previousSink = Kestrel::Engine::Log::SetSink([this](Kestrel::Engine::LogLevel level, std::string_view m) {
            if (level != Kestrel::Engine::LogLevel::Info) warnings.emplace_back(m);
        });
    }
    void TearDown() override {
        Kestrel::Engine::Log::SetSink(std::move(previousSink));
        Kestrel::UserProfileUtils::onAttendance = nullptr;
        Kestrel::SocialState::Install(nullptr);
        Kestrel::Engine::DateTime::SetClockForTesting(nullptr);
        Kestrel::Engine::KeyValueStore::SetMain(nullptr);
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library goes on using the old zone until it is told to read TZ again.
        tzset();
    }

    static void SetZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    static void SetLocalNow(Kestrel::Engine::DateTime local) { g_utcNow = local.ToUniversalTime().Ticks(); }
    static void AdvanceClock(Kestrel::Engine::TimeSpan by) { g_utcNow += by.ticks; }
    static Kestrel::Engine::DateTime Now() { return Kestrel::Engine::DateTime::Now(); }

    bool Warned(std::string_view about) const {
        for (const auto& w : warnings)
            if (w.find(about) != std::string::npos) return true;
        return false;
    }
};

}  // namespace profile_test
