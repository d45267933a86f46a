#pragma once
// Game services kept on this computer: the achievements reported and the best score of each
// leaderboard, in one file of the data folder written atomically, listed on a page of the game.
// A real service can take its place behind the same interface.
#include <map>
#include <string>
#include <vector>

#include "engine/services/game_services.h"
#include "engine/services/log_once.h"

namespace Kestrel::Platform {

class LocalGameServices final : public Engine::GameServices {
public:
    // `path` "" for game_services.json in the persistent data folder.
    explicit LocalGameServices(std::string path = "");

    bool available() const override { return true; }
    // Signed in while the file can be kept: it is readable, or there is none yet.
    bool isAuthenticated() const override { return usable_; }
    void Authenticate(Done done) override;
    void ReportProgress(const std::string& achievementId, double percent, Done done = {}) override;
    void ReportScore(const std::string& leaderboardId, int64_t score, Done done = {}) override;
    void ShowAchievements() override;
    void ShowLeaderboard(const std::string& leaderboardId) override;
    std::vector<Engine::AchievementReport> achievements() const override;
    std::vector<Engine::LeaderboardScore> leaderboards() const override;
    void SetViewHandler(ViewHandler handler) override { viewHandler_ = std::move(handler); }

    const std::string& path() const { return path_; }

    // The file's text for these records, and its reader; false when the text is not a store,
    // with `skipped` counting entries that were not usable.
    static std::string Encode(const std::map<std::string, Engine::AchievementReport>& achievements,
                              const std::map<std::string, Engine::LeaderboardScore>& boards);
    static bool Decode(const std::string& text, std::map<std::string, Engine::AchievementReport>& achievements,
                       std::map<std::string, Engine::LeaderboardScore>& boards, int& skipped);

private:
    void Load();
    bool Save();
    void Show(Engine::GameServicesView view, const std::string& board);
    // Keeps a copy of a file that could not be read whole, so that saving over it loses nothing.
    void SetAside(const std::string& text, const std::string& why);

    std::string path_;
    bool usable_ = false;
    std::map<std::string, Engine::AchievementReport> achievements_;
    std::map<std::string, Engine::LeaderboardScore> boards_;
    ViewHandler viewHandler_;
    Engine::LogOnce noPage_;
};

}  // namespace Kestrel::Platform
