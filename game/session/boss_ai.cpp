/*
 * Plays a hit animation on a boss's skeleton. Build adds the skeleton part and the boss component
 * to the element and links them; OnHit then plays the configured animation on track 0 without
 * looping.
 */
#include "game/session/boss_ai.h"

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void BossAI::Awake() {
    // An anim already assigned is kept; otherwise the skeleton is looked up on the same element.
    if (!anim) anim = GetComponent<Engine::SkeletonAnimation>();
}

void BossAI::OnHit() {
    Engine::SkeletonAnimation* a = anim.get();
    if (a && a->HasAnimation(animationName)) a->SetAnimation(0, animationName, false);
}

bool BossAI::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string skeleton, animation = "hit";
    if (!p.Text("skeleton", skeleton) || !p.Text("animationName", animation)) return false;
    // skeleton has no default, unlike animationName, which starts as "hit".
    if (skeleton.empty()) return p.Fail("a boss needs the \"skeleton\" it animates");
    auto* skeletonPart = element.AddComponent<Engine::SkeletonAnimation>();
    skeletonPart->skeletonName = skeleton;
    auto* boss = element.AddComponent<BossAI>();
    boss->anim = skeletonPart;
    boss->animationName = animation;
    return true;
}

}  // namespace Kestrel
