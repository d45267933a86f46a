/*
 * Sets up what the interface refers to by name: behaviours, fly-in icon templates and button
 * actions. AddHud creates the audio and event objects, then runs the three registration steps,
 * which do not depend on one another. The registered functions capture nothing and look up the
 * current assistants when called, so a press with no such assistant does nothing, and they stay
 * valid after AddHud returns.
 */
#include "game/scene/hud_scene.h"

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/pieces/effects/booster_bubble.h"
#include "game/pieces/effects/coin_bubble.h"
#include "game/pieces/effects/ui_effects.h"
#include "game/profile/profile_assistant.h"
#include "game/session/boss_ai.h"
#include "game/session/combo_feedback.h"
#include "game/session/count_down_timer.h"
#include "game/session/score_bar_notch.h"
#include "game/session/score_star.h"
#include "game/session/session_assistant.h"
#include "game/session/session_label.h"
#include "game/session/target_mission.h"
#include "game/session/target_sub_mission.h"
#include "game/session/targets_enable_childs.h"
#include "game/session/timer_bar.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
// The cast relies on CreateUIObject giving the object a RectTransform. A null parent leaves the
// element at the top level.
Engine::GameObject* UIElement(Engine::World& world, const char* name, Engine::Transform* parent, Engine::Vector2 size) {
    Engine::GameObject* go = world.CreateUIObject(name, parent);
    auto* rt = static_cast<Engine::RectTransform*>(go->transform);
    rt->sizeDelta = size;
    return go;
}

// Each name is the key for the Build function beside it, so changing one here also means changing
// the descriptions that use it.
void RegisterBehaviours() {
    PageTable::RegisterBehaviour("TargetMission", TargetMission::Build);
    PageTable::RegisterBehaviour("TargetSubMission", TargetSubMission::Build);
    PageTable::RegisterBehaviour("BossAI", BossAI::Build);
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
    // The world comes in as an argument on each call, so the template is not tied to the one
    // AddHud was given. The image is no raycast target, so a flying coin does not catch touches
    // meant for the buttons below it.
    content.Register("CoinBubble", [](Engine::World& world) {
        Engine::GameObject* go = UIElement(world, "CoinBubble", nullptr, {64, 64});
        auto* image = go->AddComponent<Engine::Image>();
        image->sprite = "CoinBubble";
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
        // All ten icons are made in the same place, so one has to be picked out before the bubble
        // is shown. Each is named by its item id, which also gives its sprite: \"life\" uses
        // \"Icon_life\". A new item needs an entry here, or the bubble has no icon for it.
        for (const char* id : {"spoon", "finger", "shaker", "hand", "bombs", "rainbow", "ladybird", "move", "time", "life"}) {
            Engine::GameObject* icon = UIElement(world, id, items->transform, {80, 80});
            auto* i = icon->AddComponent<Engine::Image>();
            i->sprite = std::string("Icon_") + id;
            i->preserveAspect = true;
            i->raycastTarget = false;
        }
        bubble->hale = hale;
        bubble->items = items->transform;
        return go;
    });
}

// Every action receives one text argument; those that need none leave it unnamed. Where
// CPanel::Settled() is tested, a press made while it is false is dropped, not kept for later.
// ShowPage and RestartLevel pass straight on without that test.
void RegisterActions() {
    using UIElements::RegisterAction;
    RegisterAction("ShowPage", [](const std::string& page) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
    });
    // The argument names the page to stack. The test matters for a quick double tap, whose second
    // press is dropped if the first has already unsettled the panels.
    RegisterAction("StackPage", [](const std::string& page) {
        if (UIAssistant* ui = UIAssistant::main; ui && CPanel::Settled()) ui->StackPage(page, true);
    });
    RegisterAction("ShowPreviousPage", [](const std::string&) {
        if (UIAssistant* ui = UIAssistant::main; ui && CPanel::Settled()) ui->ShowPreviousPage();
    });
    // Back to the board from a popup over it, only while the level is on.
    RegisterAction("Resume", [](const std::string&) {
        // A session that exists but is no longer playing is not enough, so this cannot reopen the
        // board once the level has ended.
        if (UIAssistant* ui = UIAssistant::main; ui && SessionAssistant::main && SessionAssistant::main->isPlaying)
            ui->ShowPage("Field");
    });
    // The in-level pause and settings controls, which open only while the player may act.
    RegisterAction("ShowPausePopup", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->ShowPausePopup();
    });
    RegisterAction("ShowSettingPopup", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->ShowSettingPopup();
    });
    RegisterAction("Continue", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main; s && CPanel::Settled()) s->Continue();
    });
    RegisterAction("AddExtraTime", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main; s && CPanel::Settled()) s->AddExtraTime();
    });
    RegisterAction("RestartLevel", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->RestartLevel();
    });
    // The level preview's play button.
    RegisterAction("StartLevel", [](const std::string&) {
        FieldAssistant* field = FieldAssistant::main;
        // These tests come before the life check so that a press at the wrong moment opens no page
        // at all. After them, a player without a life is sent to \"NotEnoughLifes\" and the level
        // does not start.
        if (!field || !LevelProfile::main || !CPanel::Settled()) return;
        if (!ProfileAssistant::HasLifeToPlay()) {
            if (UIAssistant* ui = UIAssistant::main) ui->ShowPage("NotEnoughLifes");
            return;
        }
        field->StartLevel();
    });
    RegisterAction("Music", [](const std::string& on) {
        // Only the exact text \"on\" switches the music on; any other argument switches it off.
        // SFX below works the same way.
        if (AudioAssistant* audio = AudioAssistant::main) audio->SetMusicOn(on == "on");
    });
    RegisterAction("SFX", [](const std::string& on) {
        if (AudioAssistant* audio = AudioAssistant::main) audio->SetSfxOn(on == "on");
    });
    // These states share their names with the two actions above and report the current setting
    // each time they are asked, or false while there is no AudioAssistant.
    UIElements::RegisterState("Music", [] { return AudioAssistant::main && AudioAssistant::main->isMusicOn; });
    UIElements::RegisterState("SFX", [] { return AudioAssistant::main && AudioAssistant::main->isSfxOn; });
}
}  // namespace

void AddHud(Engine::World& world, Engine::ContentAssistant& content) {
    world.CreateGameObject("AudioAssistant")->AddComponent<AudioAssistant>();
    world.CreateGameObject("EventSystem")->AddComponent<Engine::EventSystem>();
    RegisterBehaviours();
    RegisterTemplates(content);
    RegisterActions();
}

}  // namespace Kestrel
