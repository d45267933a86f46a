/*
 * Fills the podium with people and their results, raises its bars, and handles the claim on the
 * tournament's result page. When the page is enabled, the ids are chosen by the kind of podium,
 * the texts and pictures are written from them, and the bars are set to their starting height;
 * each update then moves a clock from which the bar heights are worked out. The claim stands apart
 * from any podium instance: it reads the previous turn's rank, clears the entries, saves, and
 * leads to the reward page or the map. The raised flags of the won level are used up by the
 * function that shows their pages.
 */
#include "game/social/beat_ui.h"

#include <algorithm>
#include <utility>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/board/level_profile.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/reward_types.h"
#include "game/profile/sync_assistant.h"
#include "game/rewards/bonus_tab.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/friend_rows.h"
#include "game/social/social_assistant.h"

namespace Kestrel {
namespace {
// A text the page leaves out has an empty reference and is skipped.
void SetText(const Engine::Ref<Engine::Text>& ref, const std::string& text) {
    if (Engine::Text* t = ref.get()) t->text = text;
}

void SaveProfile() {
    if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
}
}  // namespace

// The two kinds that beat a friend put the player first and the friend second, and leave the third
// id empty. The other two take all three places from a ranking.
std::array<std::string, 3> BeatUI::PlacesFor(int level) const {
    std::array<std::string, 3> ids;
    const SocialAssistant* social = SocialAssistant::main;
    if (!social) return ids;
    ids[0] = SocialAssistant::GetFbId();
    std::vector<std::string> top;
    switch (rankType) {
        case RankType::BEATLEVEL: ids[1] = social->GetRankLevelList(level); break;
        case RankType::BEATSCORE: ids[1] = social->GetBeatScoreFriend(level); break;
        case RankType::CHAMPION: top = social->GetRankScoreList(level); break;
        case RankType::TOURNAMENT: top = social->GetTournamentRankListLast(); break;
    }
    // This also replaces the player's own id set above, as the player may stand anywhere in the
    // ranking or not at all. A list of two people leaves the third id empty.
    if (rankType == RankType::CHAMPION || rankType == RankType::TOURNAMENT)
        for (size_t i = 0; i < ids.size(); ++i) ids[i] = i < top.size() ? top[i] : std::string();
    return ids;
}

// Works from `fbids`, so these must be set first.
void BeatUI::ShowPlaces(int level) {
    const SocialAssistant* social = SocialAssistant::main;
    const bool tournament = rankType == RankType::TOURNAMENT;
    for (size_t i = 0; i < places.size(); ++i) {
        Place& place = places[i];
        const std::string& id = fbids[i];
        const FBUserInfo* info = social && !id.empty() ? social->fbusers.Find(id) : nullptr;
        // A person found proves that `social` is not null, which the calls further down rely on.
        // The game's own record may still be missing; level and score then show as 0.
        const Users* user = info ? social->gameusers.Find(id) : nullptr;
        if (Engine::Image* img = place.img.get()) img->gameObject->SetActive(info != nullptr);
        if (!info) {
            // The page can be shown again with fewer people, so texts from the time before are
            // wiped.
            for (auto* text : {&place.txtLevel, &place.txtRank, &place.txtScore, &place.txtName}) SetText(*text, "");
            continue;
        }
        // The tournament podium is the previous turn's: its places, ranks and scores all come
        // from the previous-turn entries.
        const int rank = tournament ? social->GetTournamentRankLast(id) : social->GetScoreRank(id, level);
        int score = 0;
        if (user) {
            const auto& scores = user->Scores();
            // Scores are looked up by level number, and the tournament's under -1. Without an
            // entry the score stays 0.
            auto it = scores.find(tournament ? -1 : level);
            if (it != scores.end()) score = it->second;
        }
        SetText(place.txtLevel, LocalizationAssistant::Format("level_number", user ? user->Level() : 0));
        SetText(place.txtRank, "#" + std::to_string(rank));
        SetText(place.txtName, info->name);
        SetText(place.txtScore, std::to_string(score));
        FriendRows::ShowPicture(place.img.get(), *info);
    }
}

void BeatUI::OnEnable() {
    const std::shared_ptr<LevelProfile> level = LevelProfile::main;
    // Without a current level the podium is asked for level 0.
    const int L = level ? level->level : 0;
    fbids = PlacesFor(L);
    ShowPlaces(L);
    barClock_ = 0;
    // SetBars writes width and height together, so the widths of the layout are kept here first;
    // otherwise the bars would collapse to width 0.
    for (size_t i = 0; i < places.size(); ++i)
        if (Engine::RectTransform* bar = places[i].bar.get()) barWidths_[i] = bar->sizeDelta.x;
    // Puts the bars down at once, so a page shown again does not begin with the risen bars of last
    // time.
    if (BarsRise()) SetBars(0);
}

void BeatUI::Update() {
    // The first place starts last, so its end is the end of the whole movement: 1.2 + 1 = 2.2
    // seconds. The clock is tested before it advances, so the step that passes 2.2 is still drawn
    // and leaves the bars at full height.
    if (!BarsRise() || barClock_ > barDelays[0] + barSeconds) return;
    barClock_ += Engine::Time::unscaledDeltaTime;
    SetBars(barClock_);
}

void BeatUI::SetBars(float elapsed) {
    for (size_t i = 0; i < places.size(); ++i) {
        Engine::RectTransform* bar = places[i].bar.get();
        if (!bar) continue;
        // The clamp holds a bar down before its delay and up after its rise. At 1.7 seconds the
        // first place is at 0.5, a height of 34 + 154 * 0.5 = 111, while the third, at 1.3, is
        // held at 1.
        const float t = std::clamp((elapsed - barDelays[i]) / barSeconds, 0.f, 1.f);
        bar->sizeDelta = {barWidths_[i], barStartHeight + (barHeights[i] - barStartHeight) * t};
    }
}

Engine::Routine BeatUI::CanGetTournamentReward() {
    SocialAssistant* social = SocialAssistant::main;
    // A claim made while a page change is still under way is dropped, not kept for later.
    if (!social || !CPanel::Settled()) co_return;
    const ProjectParameters* settings = ProjectParameters::main;
    if (social->IsExistTournamentLastScores() && settings) {
        const int rank = social->GetTournamentRankLast(SocialAssistant::GetFbId());
        // Ranks count from 1 and the prizes from 0. With three prizes, rank 3 takes index 2, while
        // rank 4, or a rank below 1, goes on to the part without a prize.
        if (rank >= 1 && static_cast<size_t>(rank - 1) < settings->tournamentRewards.size()) {
            const PieceReward& prize = settings->tournamentRewards[static_cast<size_t>(rank - 1)];
            BonusTab::SetReward(prize.id, prize.count, RewardType::Tournament);
            if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Reward);
            // The rank had to be read before this, as the entries are cleared here. Saving
            // straight after keeps the claimed entries from coming back with the stored profile.
            social->InitTournamentScores();
            SaveProfile();
            co_return;
        }
    }
    social->InitTournamentScores();
    SaveProfile();
    if (SyncAssistant* sync = SyncAssistant::main) {
        Engine::RoutineHandle saving = sync->SynchronizeAsync(true);
        // Without a prize the map waits until the synchronisation has ended. The UI is looked up
        // only after the wait, since it may have changed meanwhile.
        co_await saving;
    }
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::LevelList);
}

bool BeatUI::ShowBeatPage(bool& flag, const char* page) {
    if (!flag) return false;
    // Lowered before the UI is looked up, so without a UI the page is dropped and not shown at
    // some later time.
    flag = false;
    UIAssistant* ui = UIAssistant::main;
    if (!ui) return false;
    ui->ShowPage(page);
    return true;
}

// The component is added only when all parameters have been read, so a refused description leaves
// no half-built podium on the element.
bool BeatUI::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string type = "BEATLEVEL";
    if (!p.Text("rankType", type)) return false;
    static const std::pair<const char*, RankType> kinds[] = {{"BEATLEVEL", RankType::BEATLEVEL},
                                                              {"BEATSCORE", RankType::BEATSCORE},
                                                              {"CHAMPION", RankType::CHAMPION},
                                                              {"TOURNAMENT", RankType::TOURNAMENT}};
    auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&type](const auto& k) { return type == k.first; });
    if (kind == std::end(kinds)) return p.Fail("\"rankType\" is none of BEATLEVEL, BEATSCORE, CHAMPION, TOURNAMENT");
    auto list = params.find("places");
    if (list == params.end() || !list->is_array() || list->empty() || list->size() > 3)
        return p.Fail("needs \"places\": one to three podium places");
    // Places beyond those listed keep empty references, which the filling and the bars pass over.
    std::array<Place, 3> places;
    for (size_t i = 0; i < list->size(); ++i) {
        const Engine::Json& place = (*list)[i];
        if (!place.is_object()) return p.Fail("each podium place is an object");
        BehaviourParams pp(element, place, error);
        Engine::Text *level = nullptr, *rank = nullptr, *score = nullptr, *name = nullptr;
        Engine::Image* picture = nullptr;
        Engine::GameObject* bar = nullptr;
        if (!pp.ChildComponent("level", level) || !pp.ChildComponent("rank", rank) || !pp.ChildComponent("score", score) ||
            !pp.ChildComponent("name", name) || !pp.ChildComponent("picture", picture) || !pp.Child("bar", bar))
            return false;
        // The cast below is valid only for a rectangle transform. A place without a bar is
        // accepted.
        if (bar && !bar->transform->isRect()) return pp.Fail("\"bar\" must be an element of the page");
        places[i] = {level, rank, score, name, picture, bar ? static_cast<Engine::RectTransform*>(bar->transform) : nullptr};
    }
    auto* podium = element.AddComponent<BeatUI>();
    podium->rankType = kind->second;
    podium->places = std::move(places);
    return true;
}

}  // namespace Kestrel
