#pragma once
// The podium of the pages that celebrate overtaking friends ("BeatLevel", "BeatScore",
// "Champion") and of the tournament's result page ("TournamentRank"): up to three places, each
// with the person's level, rank, name, score and picture; on the champion and tournament pages
// the three bars rise, the third place first. The result page also claims the tournament prize.
#include <array>
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace Engine

class BeatUI : public Engine::Component {
public:
    enum class RankType : int32_t { BEATLEVEL = 0, BEATSCORE = 1, CHAMPION = 2, TOURNAMENT = 3 };

    // Set after a won level, consumed by the page that shows them before the next level.
    static inline bool onBeatLevel = false;
    static inline bool onBeatScore = false;
    static inline bool onBeatChampion = false;

    // The bars' heights: before they rise, and risen, by place; and when each starts (seconds
    // after the page shows). Each rises for barSeconds.
    static constexpr float barStartHeight = 34;
    static constexpr std::array<float, 3> barHeights{188.f, 188.f * 2 / 3, 188.f / 3};
    static constexpr std::array<float, 3> barDelays{1.2f, 0.8f, 0.4f};
    static constexpr float barSeconds = 1;

    struct Place {
        Engine::Ref<Engine::Text> txtLevel, txtRank, txtScore, txtName;
        Engine::Ref<Engine::Image> img;
        Engine::Ref<Engine::RectTransform> bar;
    };

    RankType rankType = RankType::BEATLEVEL;
    std::array<Place, 3> places;
    std::array<std::string, 3> fbids;  // fbid1st, fbid2nd, fbid3rd

    void OnEnable() override;
    void Update() override;

    // The ids the podium shows for the page's kind, at level `level`.
    std::array<std::string, 3> PlacesFor(int level) const;
    // Fills the places from `fbids`.
    void ShowPlaces(int level);
    bool BarsRise() const { return rankType == RankType::CHAMPION || rankType == RankType::TOURNAMENT; }

    // The result page's claim: the prize of the player's previous-turn rank on the reward page,
    // or, without one, back to the map; the tournament entries are cleared either way.
    static Engine::Routine CanGetTournamentReward();

    // The pages before the next level: shows the page of a raised flag (clearing it); false when
    // the flag is down.
    static bool ShowBeatPage(bool& flag, const char* page);

    // {"type": "BeatUI", "rankType": "CHAMPION", "places": [{"level": "..", "rank": "..",
    //  "score": "..", "name": "..", "picture": "..", "bar": ".."}, ... up to three]}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    float barClock_ = 0;
    std::array<float, 3> barWidths_{};
    void SetBars(float elapsed);
};

}  // namespace Kestrel
