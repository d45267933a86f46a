/*
 * Stands in for a game service in tests by answering each call at once, inside the call itself.
 * Reports are recorded whether or not the player is signed in, but only those made while signed in
 * reach the progress and best-score maps that achievements() and leaderboards() read back. A test
 * sets the public fields first, then drives the calls and inspects the recorded lists.
 */
#pragma once
// Game services for tests: a scripted sign-in, and every report kept in order.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/services/game_services.h"

namespace Kestrel::Platform {

class ScriptedGameServices final : public Engine::GameServices {
public:
    struct Report {
        std::string kind;  // "progress" or "score"
        std::string id;
        double value = 0;
    };

    bool isAvailable = true;
    bool signedIn = false;
    bool signInSucceeds = true;  // what Authenticate gives
    int authenticateCalls = 0;
    std::vector<Report> reports;
    std::vector<std::pair<Engine::GameServicesView, std::string>> shown;

    bool available() const override { return isAvailable; }
    bool isAuthenticated() const override { return signedIn; }
    void Authenticate(Done done) override {
        ++authenticateCalls;
        // A sign-in sticks: once signedIn is true, a later call still answers true even with
        // signInSucceeds false. To script a refusal, both must be false.
        signedIn = signedIn || signInSucceeds;
        if (done) done(signedIn);
    }
    void ReportProgress(const std::string& id, double percent, Done done = {}) override {
        reports.push_back({"progress", id, percent});
        // Progress only rises: 60 followed by 40 stays 60. A new id starts from 0.
        if (signedIn) progress_[id] = std::max(progress_[id], percent);
        if (done) done(signedIn);
    }
    void ReportScore(const std::string& id, int64_t score, Done done = {}) override {
        reports.push_back({"score", id, double(score)});
        // The count check lets a first score in even when it is negative; compared with a fresh
        // entry's 0, -5 would be lost.
        if (signedIn && (!best_.count(id) || best_[id] < score)) best_[id] = score;
        if (done) done(signedIn);
    }
    void ShowAchievements() override { Show(Engine::GameServicesView::Achievements, ""); }
    void ShowLeaderboard(const std::string& id) override { Show(Engine::GameServicesView::Leaderboard, id); }
    std::vector<Engine::AchievementReport> achievements() const override {
        std::vector<Engine::AchievementReport> list;
        for (const auto& [id, p] : progress_) list.push_back({id, p, p >= 100, {}});
        return list;
    }
    std::vector<Engine::LeaderboardScore> leaderboards() const override {
        std::vector<Engine::LeaderboardScore> list;
        for (const auto& [id, s] : best_) list.push_back({id, s, {}});
        return list;
    }
    void SetViewHandler(ViewHandler handler) override { handler_ = std::move(handler); }

private:
    void Show(Engine::GameServicesView view, const std::string& id) {
        shown.emplace_back(view, id);
        if (handler_) handler_(view, id);
    }
    std::map<std::string, double> progress_;
    std::map<std::string, int64_t> best_;
    ViewHandler handler_;
};

}  // namespace Kestrel::Platform
