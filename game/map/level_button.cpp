/*
 * Dresses a map button from the player's profile and the level registry, and starts its level when
 * pressed. Initialize works out the stars, then picks one of three looks: locked, current or
 * plain. Just the current look goes on to UnlockRoutine, which leaves the lock as it is until the
 * unlock animation has played. The art names and the player's icon are static, so the buttons
 * share them.
 */
#include "game/map/level_button.h"

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/tween.h"
#include "game/board/level.h"
#include "game/map/map_location.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"

namespace Kestrel {
namespace {
// Null when there is no assistant or no local profile, so callers test it. The pointer is borrowed
// and fetched afresh for each use.
const UserProfile* Profile() {
    const ProfileAssistant* profile = ProfileAssistant::main;
    return profile ? profile->local_profile.get() : nullptr;
}
}  // namespace

// The highest threshold is tried first: with 1000, 2000 and 3000, a score of 2500 fails the third
// and gives 2. A score of zero gives none even where a threshold is zero.
int LevelButton::StarsFor(const LevelProfile& level, int score) {
    if (score <= 0) return 0;
    if (score >= level.thirdStarScore) return 3;
    if (score >= level.secondStarScore) return 2;
    return score >= level.firstStarScore ? 1 : 0;
}

// Without a profile the player counts as being on level 1, so level 2 and up are locked.
bool LevelButton::IsLocked() const {
    const UserProfile* p = Profile();
    return (p ? p->current_level : 1) < level;
}

void LevelButton::Initialize() {
    const UserProfile* p = Profile();
    auto found = Level::all.find(level);
    const LevelProfile* profile = found != Level::all.end() ? found->second.get() : nullptr;
    difficult = profile ? profile->difficult : Difficults::Normal;

    const int won = profile && p ? StarsFor(*profile, p->GetScore(level)) : 0;
    if (Engine::Transform* row = stars.get())
        for (int i = 0; i < row->childCount(); ++i)
            if (auto* star = row->GetChild(i)->gameObject->GetComponent<Engine::SpriteRenderer>())
                star->sprite = i < won ? art.starOn : art.starOff;
    if (Engine::TextMesh* text = level_number.get()) text->text = std::to_string(level);
    if (Engine::GameObject* hard = isHard.get()) hard->SetActive(difficult == Difficults::Hard);

    const bool locked = IsLocked();
    const bool current = p && p->current_level == level;
    if (stars) stars->gameObject->SetActive(!locked);
    Engine::SkeletonAnimation* skeleton = animation.get();
    if (skeleton) skeleton->skeletonName = locked ? art.locked : current ? art.current : art.plain;
    if (locked) {
        if (Engine::GameObject* lock = isLocked.get()) lock->SetActive(true);
        if (skeleton) skeleton->ClearTracks();
    } else if (!current) {
        if (skeleton) skeleton->ClearTracks();
        if (Engine::GameObject* lock = isLocked.get()) lock->SetActive(false);
    } else {
        if (Engine::GameObject* me = objCurrentUser.get()) {
            Engine::Transform* icon = me->transform;
            // An earlier endless bounce is stopped first, or two tweens would drive the same icon.
            Engine::DOKill(icon);
            icon->localPosition.y -= 0.7f;
            auto bounce = Engine::DOLocalMove(icon, {icon->localPosition.x, 0, icon->localPosition.z}, 1.f);
            bounce->SetEase(Engine::Ease::InBounce).SetLoops(-1, Engine::LoopType::Yoyo);
        }
        StartCoroutine(UnlockRoutine());
    }
}

Engine::Routine LevelButton::UnlockRoutine() {
    Engine::SkeletonAnimation* skeleton = animation.get();
    if (skeleton) {
        // The skeleton can be destroyed between frames. The held reference tells, and the routine
        // then ends without touching it.
        const Engine::Ref<Engine::SkeletonAnimation> held = skeleton;
        std::shared_ptr<Engine::TrackEntry> unlock = skeleton->SetAnimation(0, "CurrentLevel_Unlock", false);
        while (held && unlock && !unlock->IsComplete()) co_await Engine::NextFrame{};
        if (!held) co_return;
        skeleton->SetAnimation(0, "CurrentLevel", true);
    }
    if (Engine::GameObject* lock = isLocked.get()) lock->SetActive(false);
}

void LevelButton::OnPress() {
    if (Engine::Transform* t = transform)
        for (Engine::Transform* up = t->parent(); up; up = up->parent())
            if (MapLocation* location = up->gameObject->GetComponent<MapLocation>()) {
                // The nearest location above the button applies its background before the level is
                // loaded.
                location->ApplyBackground();
                break;
            }
    if (!IsLocked()) Level::LoadLevel(level, true, false);
}

}  // namespace Kestrel
