/*
 * Holds the reported achievements and best scores in two maps keyed by id and rewrites both into
 * one JSON file whenever a report improves on what is kept. The constructor loads that file
 * through Decode, and Save sends the maps back through Encode. usable_ ties the parts together:
 * while it is false, reports are refused and nothing is written, and Authenticate tries the load
 * again. A file that is too large, unreadable as a store or partly unreadable must first be copied
 * aside, or usable_ goes false so that a later save cannot destroy it.
 */
#include "platform/services/local_game_services.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"

namespace Kestrel::Platform {
namespace {

using Engine::DateTime;

// At most `cap` bytes of a file; none when it cannot be opened.
std::optional<std::string> ReadUpTo(const std::string& path, size_t cap) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(cap, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A file shorter than `cap` leaves zero bytes at the end of the buffer; cutting to the count
    // really read drops them.
    text.resize(size_t(in.gcount()));
    return text;
}
namespace fs = std::filesystem;

// 4,194,304 bytes. Readers ask for one byte more, so a file exactly at the limit passes while a
// longer one gives a text above the limit and is recognised as too large without being read whole.
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr int kFormat = 1;

// `done` may be empty, as it is by default for the reports, and calling an empty std::function
// would throw.
void Finish(const Engine::GameServices::Done& done, bool ok) {
    if (done) done(ok);
}

std::string TimeText(DateTime t) { return std::to_string(t.ToBinary()); }

// Accepts what TimeText writes: a decimal number in a JSON string. `out` is left alone when the
// value is refused.
bool ReadTime(const Engine::Json& v, DateTime& out) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number look bad.
    errno = 0;
    long long code = std::strtoll(s.c_str(), &end, 10);
    // An empty string parses as 0 with `end` on the terminator, so it needs its own test. "12x"
    // stops at the x and is refused.
    if (s.empty() || errno != 0 || *end != '\0') return false;
    out = DateTime::FromBinary(code).ToUniversalTime();
    return true;
}

}  // namespace

LocalGameServices::LocalGameServices(std::string path)
    : path_(path.empty() ? Engine::Application::persistentDataPath() + "/game_services.json" : std::move(path)) {
    Load();
}

std::string LocalGameServices::Encode(const std::map<std::string, Engine::AchievementReport>& achievements,
                                      const std::map<std::string, Engine::LeaderboardScore>& boards) {
    Engine::Json root = Engine::Json::object();
    root["format"] = kFormat;
    Engine::Json list = Engine::Json::array();
    // The maps iterate in id order, so the same records give the same text whatever order they
    // were reported in.
    for (const auto& [id, a] : achievements)
        list.push_back({{"id", id}, {"percent", a.percent}, {"completed", a.completed}, {"reported", TimeText(a.reportedAt)}});
    root["achievements"] = std::move(list);
    Engine::Json scores = Engine::Json::array();
    for (const auto& [id, b] : boards) scores.push_back({{"board", id}, {"best", b.best}, {"reported", TimeText(b.reportedAt)}});
    root["leaderboards"] = std::move(scores);
    return root.dump(1) + "\n";
}

// Fails as a whole when the text is not a JSON object; a bad list or entry merely adds to
// `skipped` and the rest is still taken. Entries are merged into the maps passed in, which are not
// cleared here, so a caller who wants just the file's records passes empty ones.
bool LocalGameServices::Decode(const std::string& text, std::map<std::string, Engine::AchievementReport>& achievements,
                               std::map<std::string, Engine::LeaderboardScore>& boards, int& skipped) {
    skipped = 0;
    Engine::Json root;
    if (!Engine::ParseJson(text, root, nullptr, 8) || !root.is_object()) return false;
    // A missing list is fine and counts as nothing; a key that holds something other than an array
    // counts as one skipped entry.
    auto list = [&](const char* key) -> const Engine::Json* {
        auto it = root.find(key);
        if (it == root.end()) return nullptr;
        if (!it->is_array()) {
            ++skipped;
            return nullptr;
        }
        return &*it;
    };
    if (const Engine::Json* items = list("achievements")) {
        for (const Engine::Json& item : *items) {
            Engine::AchievementReport a;
            // The order of the tests matters: object first, then the key's presence, then its
            // type, so that no value is read before it is known to be there. The last test also
            // fills a.reportedAt.
            bool ok = item.is_object() && item.contains("id") && item["id"].is_string() && item.contains("percent") &&
                      item["percent"].is_number() && item.contains("reported") && ReadTime(item["reported"], a.reportedAt);
            if (ok) {
                a.id = item["id"].get<std::string>();
                a.percent = item["percent"].get<double>();
                ok = Engine::IsValidGameServicesId(a.id) && std::isfinite(a.percent) && a.percent >= 0 && a.percent <= 100;
                // Worked out from the percent, not read from the file, so an entry with 60 percent
                // and "completed": true loads as not completed.
                a.completed = a.percent >= 100;
            }
            if (!ok) {
                ++skipped;
                continue;
            }
            auto [it, added] = achievements.emplace(a.id, a);
            // When an id appears twice the higher percent wins: 40 and 70 give 70 in either order,
            // together with that entry's time. On a tie the first stays.
            if (!added && a.percent > it->second.percent) it->second = a;
        }
    }
    if (const Engine::Json* items = list("leaderboards")) {
        for (const Engine::Json& item : *items) {
            Engine::LeaderboardScore b;
            // The score must be a JSON integer; an entry with a best of 12.5 is skipped, not
            // rounded.
            bool ok = item.is_object() && item.contains("board") && item["board"].is_string() && item.contains("best") &&
                      item["best"].is_number_integer() && item.contains("reported") && ReadTime(item["reported"], b.reportedAt);
            if (ok) {
                b.board = item["board"].get<std::string>();
                b.best = item["best"].get<int64_t>();
                ok = Engine::IsValidGameServicesId(b.board);
            }
            if (!ok) {
                ++skipped;
                continue;
            }
            auto [it, added] = boards.emplace(b.board, b);
            if (!added && b.best > it->second.best) it->second = b;
        }
    }
    return true;
}

void LocalGameServices::Load() {
    achievements_.clear();
    boards_.clear();
    std::error_code ec;
    // When the check itself fails, the file may well exist, so that case goes on to the read below
    // and is not taken for an empty store.
    if (!fs::exists(path_, ec) && !ec) {
        usable_ = true;  // nothing kept yet
        return;
    }
    std::optional<std::string> read = ReadUpTo(path_, kMaxFileBytes + 1);
    if (!read) {
        // Unreadable but there: signed out, so that nothing is written over it.
        usable_ = false;
        Engine::Log::Error("game services: cannot read " + path_ + ": " + std::strerror(errno));
        return;
    }
    const std::string& text = *read;
    // Set before the checks below, because SetAside turns it off again when no copy can be made.
    usable_ = true;
    int skipped = 0;
    if (text.size() > kMaxFileBytes) {
        SetAside(text, "is larger than the store ever grows");
    } else if (!Decode(text, achievements_, boards_, skipped)) {
        achievements_.clear();
        boards_.clear();
        SetAside(text, "is not a game services file");
    } else if (skipped > 0) {
        // The good entries stay in memory, but the next Save writes just those; the copy is what
        // preserves the unreadable ones.
        SetAside(text, "has " + std::to_string(skipped) + " unreadable entries");
    }
}

// Tries path.damaged, then path.damaged-2 and so on up to -100. A copy with the same content ends
// the search, so loading the same damaged file repeatedly does not pile up copies.
void LocalGameServices::SetAside(const std::string& text, const std::string& why) {
    for (int n = 1; n <= 100; ++n) {
        std::string copy = path_ + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        std::error_code ec;
        if (fs::is_regular_file(copy, ec) && ReadUpTo(copy, kMaxFileBytes + 1) == text) {
            Engine::Log::Error("game services: " + path_ + " " + why + "; a copy was kept as " + copy + " before");
            return;  // set aside by an earlier run that saved nothing since
        }
        // A name that is taken, or whose state cannot be told, is passed over, so an earlier copy
        // with other content survives.
        if (fs::exists(copy, ec) || ec) continue;
        fs::copy_file(path_, copy, ec);
        if (!ec) {
            Engine::Log::Error("game services: " + path_ + " " + why + "; a copy is kept as " + copy);
            return;
        }
        // A failed copy ends the search instead of moving on, since a full disk or a read-only
        // folder would defeat the next name as well.
        break;
    }
    // Without a copy the damaged file stays as it is and nothing is written over it.
    usable_ = false;
    Engine::Log::Error("game services: " + path_ + " " + why + " and cannot be copied aside; nothing is saved over it");
}

bool LocalGameServices::Save() {
    std::string error;
    if (!Engine::WriteFileAtomically(path_, Encode(achievements_, boards_), &error)) {
        Engine::Log::Error("game services not saved: " + error);
        return false;
    }
    return true;
}

void LocalGameServices::Authenticate(Done done) {
    // Load empties both maps first, so it runs again just for a store that is signed out, for
    // instance after the file has become readable.
    if (!usable_) Load();
    Finish(done, usable_);
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent, Done done) {
    // NaN would pass through the clamp below unchanged, so non-finite values are refused here. The
    // warning is kept for bad arguments; for a store that is not usable, Load or SetAside has
    // already logged the reason.
    if (!usable_ || !Engine::IsValidGameServicesId(achievementId) || !std::isfinite(percent)) {
        if (usable_) Engine::Log::Warning("game services: achievement report refused ('" + achievementId + "')");
        return Finish(done, false);
    }
    percent = std::clamp(percent, 0.0, 100.0);
    auto it = achievements_.find(achievementId);
    // Progress does not go down: 40 after 70 reports success without a write, and reportedAt stays
    // the time of the last rise. The first report is stored even at 0.
    if (it != achievements_.end() && it->second.percent >= percent) return Finish(done, true);
    achievements_[achievementId] = {achievementId, percent, percent >= 100, DateTime::UtcNow()};
    Finish(done, Save());
}

// Higher is better. With 500 kept, 300 succeeds without touching the file and 700 replaces it. A
// board's first score is kept even when it is zero or negative, because there is no entry to
// compare with.
void LocalGameServices::ReportScore(const std::string& leaderboardId, int64_t score, Done done) {
    if (!usable_ || !Engine::IsValidGameServicesId(leaderboardId)) {
        if (usable_) Engine::Log::Warning("game services: score refused for board '" + leaderboardId + "'");
        return Finish(done, false);
    }
    auto it = boards_.find(leaderboardId);
    if (it != boards_.end() && it->second.best >= score) return Finish(done, true);
    boards_[leaderboardId] = {leaderboardId, score, DateTime::UtcNow()};
    Finish(done, Save());
}

void LocalGameServices::Show(Engine::GameServicesView view, const std::string& board) {
    if (viewHandler_)
        viewHandler_(view, board);
    else
        noPage_("game services: the game has no page to show them on (said once)");
}

void LocalGameServices::ShowAchievements() { Show(Engine::GameServicesView::Achievements, ""); }
void LocalGameServices::ShowLeaderboard(const std::string& leaderboardId) { Show(Engine::GameServicesView::Leaderboard, leaderboardId); }

std::vector<Engine::AchievementReport> LocalGameServices::achievements() const {
    std::vector<Engine::AchievementReport> list;
    for (const auto& [id, a] : achievements_) list.push_back(a);
    // Oldest report first; the stable sort leaves entries with equal times in the map's id order.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.reportedAt < b.reportedAt; });
    return list;
}

std::vector<Engine::LeaderboardScore> LocalGameServices::leaderboards() const {
    std::vector<Engine::LeaderboardScore> list;
    for (const auto& [id, b] : boards_) list.push_back(b);
    return list;
}

}  // namespace Kestrel::Platform
