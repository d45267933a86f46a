/*
 * Connects the in-level display to the rest of the game when a scene is set up. InstallHud hands
 * over an adapter for goal icons, ties behaviour type names to the functions that build them, and
 * registers two templates as functions that assemble a new object piece by piece on each call. The
 * adapter only forwards to TargetMission, so it holds no state of its own.
 */
#include "game/hud/install.h"

#include <string>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/scene_context.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/hud/booster_bubble.h"
#include "game/hud/coin_bubble.h"
#include "game/hud/combo_feedback.h"
#include "game/hud/count_down_timer.h"
#include "game/hud/score_bar.h"
#include "game/hud/score_bar_notch.h"
#include "game/hud/score_star.h"
#include "game/hud/session_label.h"
#include "game/hud/target_mission.h"
#include "game/hud/target_sub_mission.h"
#include "game/hud/targets_enable_childs.h"
#include "game/hud/timer_bar.h"
#include "game/hud/ui_effects.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/page_table.h"

namespace Kestrel {
namespace {
// The goal list's entries are the landing places of collected pieces.
class GoalListIcons final : public IGoalIcons {
public:
    Engine::Transform* GetTargetItem(std::string_view name) override { return TargetMission::GetTargetItem(name); }
    Engine::Vector3 TargetPosition(const Engine::Transform* item) override { return TargetMission::TargetPosition(item); }
    std::shared_ptr<Engine::Tween> FlyTo(Engine::Transform* piece, const Engine::Transform* item) override {
        return TargetMission::FlyTo(piece, item);
    }
};

// Creates an interface object of a given size. The cast is unchecked and relies on CreateUIObject
// giving its objects a RectTransform. A null parent is passed on as it is, which the two bubble
// templates use for their root objects.
Engine::GameObject* UIElement(Engine::World& world, const char* name, Engine::Transform* parent, Engine::Vector2 size) {
    Engine::GameObject* go = world.CreateUIObject(name, parent);
    auto* rt = static_cast<Engine::RectTransform*>(go->transform);
    rt->sizeDelta = size;
    return go;
}

// The strings are the type names written in the page files, so changing one here means changing
// the pages that use it.
void RegisterBehaviours() {
    // The score bar reads no parameters, so a small function that cannot fail stands in for a
    // Build.
    PageTable::RegisterBehaviour("ScoreBar", [](Engine::GameObject& go, const Engine::Json&, std::string*) {
        go.AddComponent<ScoreBar>();
        return true;
    });
    PageTable::RegisterBehaviour("TargetMission", TargetMission::Build);
    PageTable::RegisterBehaviour("TargetSubMission", TargetSubMission::Build);
    PageTable::RegisterBehaviour("TargetsEnableChilds", TargetsEnableChilds::Build);
    PageTable::RegisterBehaviour("ScoreBarNotch", ScoreBarNotch::Build);
    PageTable::RegisterBehaviour("ScoreStar", ScoreStar::Build);
    PageTable::RegisterBehaviour("TimerBar", TimerBar::Build);
    PageTable::RegisterBehaviour("CountDownTimer", CountDownTimer::Build);
    PageTable::RegisterBehaviour("ComboFeedback", ComboFeedback::Build);
    PageTable::RegisterBehaviour("SessionLabel", SessionLabel::Build);
    PageTable::RegisterBehaviour("LevelCondition", LevelCondition::Build);
    PageTable::RegisterBehaviour("UIEffects", UIEffects::Build);
}

// The fly-in icons: interface elements, parented to the fly-in layer when they start.
void RegisterTemplates(Engine::ContentAssistant& content) {
    content.Register("CoinBubble", [](Engine::World& world) {
        Engine::GameObject* go = UIElement(world, "CoinBubble", nullptr, {64, 64});
        auto* image = go->AddComponent<Engine::Image>();
        image->sprite = "CoinBubble";
        // The icon must not catch touches on its way across the screen, or it would block the
        // controls below it.
        image->raycastTarget = false;
        go->AddComponent<CoinBubble>();
        return go;
    });
    content.Register("BoosterBubble", [](Engine::World& world) {
        Engine::GameObject* go = UIElement(world, "BoosterBubble", nullptr, {110, 110});
        auto* bubble = go->AddComponent<BoosterBubble>();
        Engine::GameObject* hale = UIElement(world, "Hale", go->transform, {240, 240});
        auto* glow = hale->AddComponent<Engine::Image>();
        glow->sprite = "Hale";
        glow->raycastTarget = false;
        auto* back = go->AddComponent<Engine::Image>();
        back->sprite = "BoosterBubble";
        back->raycastTarget = false;
        Engine::GameObject* items = UIElement(world, "Items", go->transform, {80, 80});
        // Each id names the child object and also completes its sprite name: "spoon" gives a child
        // "spoon" showing "Icon_spoon". A new id therefore needs a sprite named in the same way.
        // The icons share one parent and one size, and none is switched off or moved here.
        for (const char* id : {"spoon", "finger", "shaker", "hand", "bombs", "rainbow", "ladybird", "move", "time", "life"}) {
            Engine::GameObject* icon = UIElement(world, id, items->transform, {80, 80});
            auto* i = icon->AddComponent<Engine::Image>();
            i->sprite = std::string("Icon_") + id;
            i->preserveAspect = true;
            i->raycastTarget = false;
        }
        // The bubble gets the glow as an object and the icons through their common parent, so the
        // icons must stay direct children of Items for a lookup there to find them.
        bubble->hale = hale;
        bubble->items = items->transform;
        return go;
    });
}
}  // namespace

void InstallHud(Engine::SceneContext& scene) {
    // Static because Install is given its address: the adapter has to outlive this call, and a
    // second call passes the same object again.
    static GoalListIcons icons;
    GoalIcons::Install(&icons);
    RegisterBehaviours();
    RegisterTemplates(scene.content);
}

}  // namespace Kestrel
