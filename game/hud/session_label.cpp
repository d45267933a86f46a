/*
 * Holds a label that shows one number of the session or level, and a condition that shows or hides
 * its children by the kind of level. The label compares its number and format each frame in
 * LateUpdate and touches the text only when the result differs. The condition is worked out once
 * per enable, so a change of level while it is shown has no effect until it is enabled again.
 */
#include "game/hud/session_label.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "game/shell/localization_assistant.h"
#include "game/utils/enum_common.h"
#include "game/board/level_profile.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

// The one number the text shows (the time as whole seconds left).
int SessionLabel::Number() const {
    const SessionAssistant* s = SessionAssistant::main;
    const LevelProfile* level = LevelProfile::main.get();
    switch (value) {
        case Value::Moves: return s ? std::max(s->movesCount, 0) : 0;
        // Rounded up, so 0.2 seconds left still reads as 1 and 0 appears only when the time is
        // gone.
        case Value::Time: return s ? static_cast<int>(std::ceil(std::max(s->timeLeft, 0.f))) : 0;
        case Value::Score: return s ? s->score : 0;
        case Value::Level: return level ? level->level : 0;
        case Value::Limit: return level ? level->limit : 0;
    }
    return 0;
}

std::string SessionLabel::TextFor(int n) const {
    std::string number;
    if (value == Value::Time) {
        const int seconds = n % 60;
        // 65 becomes "1:05" and 75 becomes "1:15". Minutes are not split into hours, so 3600 reads
        // "60:00".
        number = std::to_string(n / 60) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
    } else {
        number = std::to_string(n);
    }
    std::string out = format;
    // Only the first "{0}" is replaced, and a format without one is shown unchanged.
    if (size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, number);
    return out;
}

std::string SessionLabel::Current() const { return TextFor(Number()); }

void SessionLabel::OnEnable() {
    // Marks the next text as the first since enabling, which is written without a nudge. The
    // direct call below fills the label at once instead of leaving the old text until the next
    // late update.
    shown_ = -1;
    LateUpdate();
}

void SessionLabel::LateUpdate() {
    Engine::Text* t = text.get();
    if (!t) return;
    // The format is looked up again when the localization revision changes. While the revision is
    // 0 it is looked up every frame.
    if (!formatKey.empty() && (formatSeen_ != LocalizationAssistant::revision() || formatSeen_ == 0)) {
        formatSeen_ = LocalizationAssistant::revision();
        if (LocalizationAssistant::main) format = LocalizationAssistant::Text(formatKey);
    }
    const int number = Number();
    // The text is built again only when something it depends on has changed, which spares the
    // string work on other frames. Anything new that TextFor reads must be added to this test.
    if (!made_ || value != madeValue_ || number != madeNumber_ || format != madeFormat_) {
        madeText_ = TextFor(number);
        madeValue_ = value;
        madeNumber_ = number;
        madeFormat_ = format;
        made_ = true;
    }
    // Compared with the label's real text, so a text set from elsewhere is replaced on the next
    // frame.
    if (madeText_ == t->text) return;
    // A count that goes down while shown gets a small nudge, so the player sees a move go.
    const bool nudge = shown_ >= 0 && (value == Value::Moves || value == Value::Time);
    t->text = madeText_;
    shown_ = 1;
    if (nudge) {
        // Completing the running nudge brings the scale back first, so quick changes do not add
        // up.
        Engine::DOKill(t->transform, true);
        Engine::DOPunchScale(t->transform, {0.25f, 0.25f, 0}, 0.3f, 5, 1)->SetTarget(t->transform);
    }
}

bool SessionLabel::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string name = "Moves";
    auto* label = element.AddComponent<SessionLabel>();
    if (!p.Text("value", name) || !p.Text("format", label->format) || !p.Text("formatKey", label->formatKey)) return false;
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

// The limitation and the goal must both fit, and an unset one counts as fitting. Without a level
// the answer is false even when negated.
bool LevelCondition::Holds() const {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return false;
    bool holds = anyLimitation || static_cast<int>(level->limitation) == limitation;
    if (target != 0) holds = holds && HasFlag(level->target, static_cast<FieldTarget>(target));
    // Flips the result when negate is set: a Time condition with "not" holds on a Moves level,
    // where false differs from true.
    return holds != negate;
}

void LevelCondition::OnEnable() {
    const bool on = Holds();
    // The children are collected first because switching one on or off can run code that changes
    // the child list. The references are tested again for children destroyed meanwhile.
    std::vector<Engine::Ref<Engine::GameObject>> children;
    for (Engine::Transform* child : transform->children()) children.emplace_back(child->gameObject);
    for (auto& child : children)
        if (child) child->SetActive(on);
}

bool LevelCondition::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* condition = element.AddComponent<LevelCondition>();
    std::string limitation, target;
    if (!p.Text("limitation", limitation) || !p.Text("target", target) || !p.Bool("not", condition->negate)) return false;
    // An empty name leaves anyLimitation as it was, so the limitation is not restricted by the
    // page.
    if (!limitation.empty()) {
        Limitation l;
        if (!Utils::EnumCommon::TryParse(limitation, l)) return p.Fail("\"limitation\" must be Moves or Time");
        condition->anyLimitation = false;
        condition->limitation = static_cast<int>(l);
    }
    if (!target.empty()) {
        FieldTarget t;
        // None is refused because Holds takes a target of 0 to mean that goals are not tested.
        if (!Utils::EnumCommon::TryParse(target, t) || t == FieldTarget::None) return p.Fail("\"target\" must name goals");
        condition->target = static_cast<int>(t);
    }
    return true;
}

}  // namespace Kestrel
