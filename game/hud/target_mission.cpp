/*
 * Works out the number one goal still needs and keeps an entry of the goal list showing it.
 * OnEnable first decides whether the goal belongs to the level, then writes the label and, when
 * update is set, registers a landing place in the shared targetTrans map. Update repeats the label
 * write at intervals of delay. For pieces in flight, GetTargetItem finds the registered place and
 * FlyTo sends the piece to the point that TargetPosition computes. PreviewCount serves entries
 * shown before play and reads the goal from the level instead of the session's running counters.
 */
#include "game/hud/target_mission.h"

#include <array>

#include <algorithm>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/utils/enum_common.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

// Asking for "Boss" looks up "TargetBoss". The result can be null, so a caller must be ready to
// have nowhere to send a piece.
Engine::Transform* TargetMission::GetTargetItem(std::string_view name) {
    auto it = targetTrans.find("Target" + std::string(name));
    if (it == targetTrans.end()) return nullptr;
    Engine::Transform* t = it->second.get();
    // A landing place that is switched off (its goal is done and hidden) takes nothing.
    return t && t->gameObject->activeInHierarchy() ? t : nullptr;
}

// An interface element has to be converted through the main camera to the world point under its
// centre, while an ordinary object already has a world position. A null item gives a default
// vector, so FlyTo still gets a destination.
Engine::Vector3 TargetMission::TargetPosition(const Engine::Transform* item) {
    if (!item) return {};
    if (const auto* rt = dynamic_cast<const Engine::RectTransform*>(item)) return rt->WorldCenter(Engine::Camera::main());
    return item->position();
}

// The destination is read once, here, so a landing place that moves during the flight is not
// followed. The random duration spreads out the arrival of pieces sent off together.
std::shared_ptr<Engine::Tween> TargetMission::FlyTo(Engine::Transform* piece, const Engine::Transform* item) {
    auto flight = Engine::DOMove(piece, TargetPosition(item), Engine::Random::Range(0.5f, 1.f));
    flight->SetEase(Engine::Ease::InOutQuad);
    return flight;
}

void TargetMission::OnEnable() {
    const LevelProfile* level = LevelProfile::main.get();
    const SessionAssistant* session = SessionAssistant::main;
    bool visible = level && HasFlag(level->target, target);
    // All Color entries share one flag, so the flag alone cannot tell which colours the level
    // wants. Each entry also needs a count above zero for its own id, and the range test guards
    // the index into the session's counts.
    if (visible && target == FieldTarget::Color)
        visible = preview ? PreviewCount(*level, target, id) > 0
                          : session && id >= 0 && id < 6 && session->countOfEachTargetCount[static_cast<size_t>(id)] > 0;
    // Leaving here means that this call registers no landing place for a goal the level does not
    // have.
    if (!visible) {
        gameObject->SetActive(false);
        return;
    }
    // Written at once, so the label does not wait a whole delay for its first number.
    UpdateLabel();
    lastTime = Engine::Time::unscaledTime;
    // Entries that do not refresh stop here, which keeps them from replacing the landing place of
    // an entry with the same name.
    if (!update) return;
    Engine::Transform* landing = transform;
    if (target == FieldTarget::Boss)
        if (Engine::Transform* ai = transform->Find("Ai")) landing = ai;
    targetTrans[gameObject->name] = landing;
}

// Unscaled time keeps the label refreshing while the game's time scale is zero. At the default
// delay of 0.3 that is about three times a second.
void TargetMission::Update() {
    if (!update) return;
    if (Engine::Time::unscaledTime - lastTime < delay) return;
    lastTime = Engine::Time::unscaledTime;
    UpdateLabel();
}

int32_t TargetMission::PreviewCount(const LevelProfile& level, FieldTarget goal, int32_t colourId) {
    // Counts the cells that pass a test. Without a slot list the count is 0, and empty slot
    // pointers are skipped.
    auto cells = [&level](auto&& holds) {
        int32_t n = 0;
        if (level.slots)
            for (const auto& s : *level.slots)
                if (s && holds(*s)) ++n;
        return n;
    };
    auto blocks = [&cells](const char* kind) { return cells([kind](const SlotSettings& s) { return s.block_type == kind; }); };
    auto pieces = [&cells](const char* kind) { return cells([kind](const SlotSettings& s) { return s.chip == kind; }); };
    switch (goal) {
        case FieldTarget::Score: return level.firstStarScore;
        case FieldTarget::Block: return blocks("Block");
        case FieldTarget::Chocolate: return blocks("Chocolate");
        case FieldTarget::Candle: return blocks("Candle");
        case FieldTarget::Bag: return blocks("Bag");
        case FieldTarget::Weed: return blocks("Weed");
        // A cell counts once whatever its levels: biscuit_level 2 with glass_level 1 adds one here
        // and one under Glass.
        case FieldTarget::Biscuit: return cells([](const SlotSettings& s) { return s.biscuit_level > 0 || s.glass_level > 0; });
        case FieldTarget::Glass: return cells([](const SlotSettings& s) { return s.glass_level > 0; });
        case FieldTarget::Jam: return cells([](const SlotSettings& s) { return s.jam.empty(); });
        case FieldTarget::Lollipop: return level.targetLollipopCount;
        case FieldTarget::SugarDrop: return level.targetSugarDropsCount;
        case FieldTarget::Boss: return level.targetBossCount;
        // Without pieces from the generators the goal is the pieces laid out on the board.
        case FieldTarget::Stone: return level.stonePortion != 0 ? level.targetStoneCount : pieces("Stone");
        case FieldTarget::Bunny: return level.bunnyPortion != 0 ? level.targetBunnyCount : pieces("BunnyChip");
        case FieldTarget::Color: {
            if (!level.countOfEachTargetCount || colourId < 0 || colourId >= 6) return 0;
            // The wanted counts are listed by position in the level's colour mask, not by colour
            // id, so the id has to be searched for. With a mask starting 3, 0 and wanted counts
            // 20, 15, colour 0 is found at position 1 and gives 15. A colour outside the listed
            // positions gives 0, which hides its preview entry.
            const std::array<int32_t, 6> mask = SessionAssistant::ColorMaskFor(level.level);
            const std::vector<int32_t>& wanted = *level.countOfEachTargetCount;
            for (size_t i = 0; i < wanted.size() && i < mask.size(); ++i)
                if (mask[i] == colourId) return wanted[i];
            return 0;
        }
        default: return 0;
    }
}

// Leaves the label and check mark as they are when the label, session or level is absent. The
// session is needed for a preview too, though its number comes from the level.
void TargetMission::UpdateLabel() {
    Engine::Text* label = text.get();
    SessionAssistant* s = SessionAssistant::main;
    const LevelProfile* level = LevelProfile::main.get();
    if (!label || !s || !level) return;
    if (preview) {
        label->text = std::to_string(std::max(PreviewCount(*level, target, id), 0));
        if (label->gameObject != gameObject) label->gameObject->SetActive(true);
        if (Engine::GameObject* check = checkBox.get()) check->SetActive(false);
        return;
    }
    // The score counts up, so it is written as reached over wanted, such as 1200/5000, and the
    // number stays visible without a check mark.
    if (target == FieldTarget::Score) {
        label->text = std::to_string(s->score) + "/" + std::to_string(level->firstStarScore);
        if (label->gameObject != gameObject) label->gameObject->SetActive(true);
        if (Engine::GameObject* check = checkBox.get()) check->SetActive(false);
        return;
    }
    int32_t c = 0;
    switch (target) {
        case FieldTarget::Biscuit: c = s->biscuitCountTotal; break;
        case FieldTarget::Block: c = s->blockCountTotal; break;
        case FieldTarget::Color:
            if (id < 0 || id >= 6) return;
            c = s->countOfEachTargetCount[static_cast<size_t>(id)];
            break;
        case FieldTarget::SugarDrop:
            // The session counts drops already in, so the remainder is a difference: a goal of 5
            // with 3 in shows 2. This case also writes to the session, unlike the others.
            c = level->targetSugarDropsCount - s->targetSugarDropsCount;
            // Every drop is in: none is to be made any more, whatever the generators' pace.
            if (level->targetSugarDropsCount == s->targetSugarDropsCount) s->creatingSugarDropsCount = 0;
            break;
        case FieldTarget::Jam: c = s->jamCountRemain; break;
        case FieldTarget::Chocolate: c = s->chocolateCountTotal; break;
        case FieldTarget::Stone: c = s->stoneCountRemain; break;
        case FieldTarget::Boss: c = s->bossCountRemain; break;
        case FieldTarget::Bunny: c = s->bunnyCountRemain; break;
        case FieldTarget::Candle: c = s->cakeCountTotal; break;
        case FieldTarget::Bag: c = s->bagCountTotal; break;
        case FieldTarget::Weed: c = s->weedCountTotal; break;
        case FieldTarget::Lollipop: c = s->lollipopCountTotal; break;
        case FieldTarget::Glass: c = s->glassCountTotal; break;
        default: return;  // the duel shows its own balance
    }
    // Collecting more than the goal asks for would go below zero; it is shown as done instead.
    c = std::max(c, 0);
    label->text = std::to_string(c);
    // At zero the number gives way to the check mark. When the text sits on the entry's own object
    // it must stay on, because switching it off would switch off the whole entry.
    if (label->gameObject != gameObject) label->gameObject->SetActive(c != 0);
    if (Engine::GameObject* check = checkBox.get()) check->SetActive(c == 0);
}

bool TargetMission::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    FieldTarget goal = FieldTarget::None;
    std::string name;
    if (!p.Text("target", name)) return false;
    if (!Utils::EnumCommon::TryParse(name, goal) || goal == FieldTarget::None)
        return p.Fail("\"target\" must name one goal, not \"" + name + "\"");
    auto* mission = element.AddComponent<TargetMission>();
    mission->target = goal;
    Engine::GameObject* check = nullptr;
    Engine::Text* label = nullptr;
    if (!p.Int("id", mission->id) || !p.Bool("update", mission->update) || !p.Bool("preview", mission->preview) ||
        !p.Number("delay", mission->delay) ||
        !p.Child("checkBox", check) || !p.ChildComponent("text", label))
        return false;
    // The id indexes arrays of six colours. An id left at its default of -1 fails here as well.
    if (goal == FieldTarget::Color && (mission->id < 0 || mission->id >= 6))
        return p.Fail("a Color entry needs a colour \"id\" from 0 to 5");
    mission->checkBox = check;
    mission->text = label;
    return true;
}

}  // namespace Kestrel
