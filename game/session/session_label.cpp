/*
 * Shows one number of the running session or level in a text, and switches child objects on or off
 * by the level's limitation and goals. The label polls: each LateUpdate builds the string afresh
 * from the session and level singletons and touches the text only when the result differs. The
 * condition is instead judged once per enabling, so a level change while it stays enabled has no
 * effect until it is enabled again. Both get their settings from a Build function, which adds the
 * component, reads its parameters and returns false on a bad value.
 */
#include "game/session/session_label.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "game/board/enum_common.h"
#include "game/board/level_profile.h"
#include "game/session/hud_params.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

// A missing session or level profile counts as 0, so the label can be shown before either exists.
std::string SessionLabel::Current() const {
    const SessionAssistant* s = SessionAssistant::main;
    const LevelProfile* level = LevelProfile::main.get();
    std::string number;
    switch (value) {
        case Value::Moves: number = std::to_string(s ? std::max(s->movesCount, 0) : 0); break;
        case Value::Time: {
            // Rounded up, so 0:00 appears only once no time is left: 64.2 seconds become 65 and
            // read 1:05, and 0.2 seconds still read 0:01.
            const int left = s ? static_cast<int>(std::ceil(std::max(s->timeLeft, 0.f))) : 0;
            const int seconds = left % 60;
            number = std::to_string(left / 60) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
            break;
        }
        case Value::Score: number = std::to_string(s ? s->score : 0); break;
        case Value::Level: number = std::to_string(level ? level->level : 0); break;
        case Value::Limit: number = std::to_string(level ? level->limit : 0); break;
    }
    std::string out = format;
    // Only the first {0} is replaced; a format without one is shown as it stands.
    if (size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, number);
    return out;
}

void SessionLabel::OnEnable() {
    // Marks that nothing has been written since enabling, so the first write below changes the
    // text without a nudge.
    shown_ = -1;
    LateUpdate();
}

void SessionLabel::LateUpdate() {
    Engine::Text* t = text.get();
    if (!t) return;
    std::string now = Current();
    if (now == t->text) return;
    // A count that goes down while shown gets a small nudge, so the player sees a move go.
    const bool nudge = shown_ >= 0 && (value == Value::Moves || value == Value::Time);
    t->text = std::move(now);
    shown_ = 1;
    if (nudge) {
        // The punch still running is ended first, so that quick changes do not stack their
        // scaling; the new one gets the transform as target so the next call can find it.
        Engine::DOKill(t->transform, true);
        Engine::DOPunchScale(t->transform, {0.25f, 0.25f, 0}, 0.3f, 5, 1)->SetTarget(t->transform);
    }
}

bool SessionLabel::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    Hud::Params p(element, params, error);
    std::string name = "Moves";
    auto* label = element.AddComponent<SessionLabel>();
    if (!p.Text("value", name) || !p.Text("format", label->format)) return false;
    if (name == "Moves")
        label->value = Value::Moves;
    else if (name == "Time")
        label->value = Value::Time;
    else if (name == "Score")
        label->value = Value::Score;
    else if (name == "Level")
        label->value = Value::Level;
    else if (name == "Limit")
        label->value = Value::Limit;
    else
        return p.Fail("\"value\" must be Moves, Time, Score, Level or Limit, not \"" + name + "\"");
    label->text = element.GetComponent<Engine::Text>();
    if (!label->text) return p.Fail("a session label needs a text on its element");
    return true;
}

// Without a level the answer is false even when negate is set. Otherwise negate turns the joint
// result round: limitation and target together, negated, hold as soon as either one fails.
bool LevelCondition::Holds() const {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return false;
    bool holds = anyLimitation || static_cast<int>(level->limitation) == limitation;
    if (target != 0) holds = holds && HasFlag(level->target, static_cast<FieldTarget>(target));
    return holds != negate;
}

void LevelCondition::OnEnable() {
    const bool on = Holds();
    // The children are gathered as references first, because switching one can run code that
    // changes the child list or destroys a sibling.
    std::vector<Engine::Ref<Engine::GameObject>> children;
    for (Engine::Transform* child : transform->children()) children.emplace_back(child->gameObject);
    for (auto& child : children)
        if (child) child->SetActive(on);
}

bool LevelCondition::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    Hud::Params p(element, params, error);
    auto* condition = element.AddComponent<LevelCondition>();
    std::string limitation, target;
    if (!p.Text("limitation", limitation) || !p.Text("target", target) || !p.Bool("not", condition->negate)) return false;
    if (!limitation.empty()) {
        Limitation l;
        if (!Utils::EnumCommon::TryParse(limitation, l)) return p.Fail("\"limitation\" must be Moves or Time");
        condition->anyLimitation = false;
        condition->limitation = static_cast<int>(l);
    }
    if (!target.empty()) {
        FieldTarget t;
        // None is refused because a target of 0 already means that no goal is asked for; leaving
        // the parameter empty does that.
        if (!Utils::EnumCommon::TryParse(target, t) || t == FieldTarget::None) return p.Fail("\"target\" must name goals");
        condition->target = static_cast<int>(t);
    }
    return true;
}

}  // namespace Kestrel
