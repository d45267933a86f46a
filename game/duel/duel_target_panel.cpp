/*
 * Builds the duel's panel from a page element and runs its bar. Each time the panel is enabled it
 * shows or hides its children by the level's kind and, on a duel level, starts a coroutine that
 * recounts the jam at intervals and sets the share to move towards. The per-frame update then
 * slides the shown share to that value, so the coroutine and the update meet in the two fields
 * progress and target.
 */
#include "game/duel/duel_target_panel.h"

#include <algorithm>
#include <utility>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"

namespace Kestrel {
namespace {
bool DuelLevel() {
    const LevelProfile* level = LevelProfile::main.get();
    return level && HasFlag(level->target, FieldTarget::Duel);
}

// The child at `path` named by the behaviour's parameter `key` (or `fallback` when absent).
Engine::Transform* Part(Engine::GameObject& element, const Engine::Json& params, const char* key, const char* fallback,
                        std::string* error) {
    // A missing key falls back to the default name, but a key of another type is an error, so a
    // mistyped page file is reported instead of quietly using the default.
    std::string path = fallback;
    if (params.contains(key)) {
        if (!params[key].is_string()) {
            if (error) *error = std::string("\"") + key + "\" must be the name of a child";
            return nullptr;
        }
        path = params[key].get<std::string>();
    }
    Engine::Transform* t = element.transform->Find(path);
    if (!t && error) *error = std::string("no child \"") + path + "\" for \"" + key + "\"";
    return t;
}
}  // namespace

bool DuelTargetPanel::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    if (!params.is_object()) {
        if (error) *error = "expected an object";
        return false;
    }
    Engine::Transform* bar = Part(element, params, "bar", "Bar", error);
    Engine::Image* image = bar ? bar->gameObject->GetComponent<Engine::Image>() : nullptr;
    if (bar && !image && error) *error = "the bar \"" + bar->gameObject->name + "\" has no image";
    Engine::Transform* player = Part(element, params, "player", "Player", error);
    Engine::Transform* ai = Part(element, params, "ai", "AI", error);
    // The component is added after the three children have been checked, so a failed build leaves
    // the element without a panel. When several parts are missing, error holds the last one's
    // message.
    if (!image || !player || !ai) return false;
    auto* panel = element.AddComponent<DuelTargetPanel>();
    panel->progressBar = image;
    // The portraits are animated art only; nothing in the duel drives them.
    for (auto [portrait, field] : {std::pair{player, &panel->player}, std::pair{ai, &panel->ai}}) {
        auto* anim = portrait->gameObject->GetComponent<Engine::SkeletonAnimation>();
        if (!anim) {
            anim = portrait->gameObject->AddComponent<Engine::SkeletonAnimation>();
            anim->skeletonName = portrait->gameObject->name;
        }
        *field = anim;
    }
    return true;
}

void DuelTargetPanel::ShowParts(bool visible) {
    // Called while the panel is being switched on, before its children are: they follow what is
    // set here.
    for (Engine::Transform* child : transform->children()) child->gameObject->SetActive(visible);
}

void DuelTargetPanel::OnEnable() {
    const bool duel = DuelLevel();
    ShowParts(duel);
    if (!duel) return;
    // A new board starts from an even bar; coming back to the same one (after a popup) does not.
    if (const uint64_t board = Slot::folder.key(); board != shownBoard_) {
        // The key is remembered across disabling, which is how a return to the same board keeps
        // the share already shown.
        shownBoard_ = board;
        progress = target = 0.5f;
    }
    if (Engine::Image* bar = progressBar.get()) bar->fillAmount = progress;
    StartCoroutine(Counting());
}

// Ends the counting loop, which has no exit of its own; enabling starts a new one, so without this
// two would run side by side after a popup.
void DuelTargetPanel::OnDisable() { StopAllCoroutines(); }

Engine::Routine DuelTargetPanel::Counting() {
    SessionAssistant* session = SessionAssistant::main;
    if (!session) co_return;
    while (session->hooks.tutorialRunning && session->hooks.tutorialRunning()) co_await Engine::NextFrame{};
    co_await Utils::Utils::WaitFor(CPanel::Settled, 0.1f);
    auto still = [session] { return session->CanIWait(); };
    co_await Utils::Utils::WaitFor(still, SessionAssistant::GetDelayTime(0.3f));
    while (true) {
        // The counts are cast before dividing because integer division would give 0 for most
        // shares. With 30 cells for the player and 10 for the opponent the target is 30 / 40 =
        // 0.75; with no jam at all the division is skipped.
        CountJams();
        if (jamAcount > 0 || jamBcount > 0)
            target = static_cast<float>(jamAcount) / static_cast<float>(jamAcount + jamBcount);
        else
            progress = 0.5f;
        co_await Engine::WaitForSeconds(SessionAssistant::GetDelayTime(0.3f));
    }
}

void DuelTargetPanel::Update() {
    if (!DuelLevel()) return;
    // At 0.3 of the bar per second of unscaled time, going from 0.5 to 0.75 takes about 0.83 s,
    // whatever the time scale. The min and max below stop the step at the target, so the bar does
    // not swing around it.
    const float step = 0.3f * Engine::Time::unscaledDeltaTime;
    progress = progress < target ? std::min(target, progress + step) : std::max(target, progress - step);
    if (Engine::Image* bar = progressBar.get()) bar->fillAmount = progress;
}

}  // namespace Kestrel
