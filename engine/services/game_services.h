#pragma once
// The platform's game services: achievements and leaderboards kept for the signed-in player.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/date_time.h"

namespace Kestrel::Engine {

struct AchievementReport {
    std::string id;
    double percent = 0;      // the highest progress reported, 0..100
    bool completed = false;  // percent reached 100
    DateTime reportedAt;     // UTC, when the progress last rose
};

struct LeaderboardScore {
    std::string board;
    int64_t best = 0;
    DateTime reportedAt;  // UTC, when the best score was set
};

enum class GameServicesView { Achievements, Leaderboard };

class GameServices {
public:
    using Done = std::function<void(bool ok)>;
    // Opens the game's own page for a view (services without a screen of their own call it).
    using ViewHandler = std::function<void(GameServicesView view, const std::string& board)>;
    virtual ~GameServices() = default;

    virtual bool available() const = 0;
    virtual bool isAuthenticated() const = 0;
    virtual void Authenticate(Done done) = 0;
    // Progress only ever rises; 100 completes the achievement. Ids are 1 to 128 printable
    // characters; anything else is refused (done(false)).
    virtual void ReportProgress(const std::string& achievementId, double percent, Done done = {}) = 0;
    // Keeps the best score of each board.
    virtual void ReportScore(const std::string& leaderboardId, int64_t score, Done done = {}) = 0;
    virtual void ShowAchievements() = 0;
    virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;

    // What was reported, for a page that lists it: achievements by report time, boards by id.
    // Services that keep nothing on the device answer empty lists.
    virtual std::vector<AchievementReport> achievements() const = 0;
    virtual std::vector<LeaderboardScore> leaderboards() const = 0;
    virtual void SetViewHandler(ViewHandler handler) = 0;

    // The installed service, or a stand-in that is never authenticated (and says so once).
    static GameServices& main();
    static void Install(GameServices* services);  // not owned; nullptr uninstalls
};

// True for the ids the services accept: 1 to 128 bytes, none of them a control character.
bool IsValidGameServicesId(const std::string& id);

}  // namespace Kestrel::Engine
