#include "engine/services/game_services.h"

#include "engine/services/log_once.h"

namespace Kestrel::Engine {
namespace {

class NoGameServices final : public GameServices {
public:
    bool available() const override { return false; }
    bool isAuthenticated() const override { return false; }
    void Authenticate(Done done) override { Refuse(done); }
    void ReportProgress(const std::string&, double, Done done) override { Refuse(done); }
    void ReportScore(const std::string&, int64_t, Done done) override { Refuse(done); }
    // The show calls have no completion callback, so an empty Done is passed and Refuse skips it.
    void ShowAchievements() override { Refuse({}); }
    void ShowLeaderboard(const std::string&) override { Refuse({}); }
    std::vector<AchievementReport> achievements() const override { return {}; }
    std::vector<LeaderboardScore> leaderboards() const override { return {}; }
    void SetViewHandler(ViewHandler) override {}

private:
    void Refuse(const Done& done) {
        said_("game services are not available here; reports are skipped (said once)");
        if (done) done(false);
    }
    LogOnce said_;
};

GameServices* g_installed = nullptr;

}  // namespace

bool IsValidGameServicesId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fail the 0x20
    // test: "é" (0xC3 0xA9) passes, and uses two of the 128 bytes.
    for (unsigned char c : id)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

GameServices& GameServices::main() {
    static NoGameServices none;
    return g_installed ? *g_installed : none;
}

void GameServices::Install(GameServices* services) { g_installed = services; }

}  // namespace Kestrel::Engine
