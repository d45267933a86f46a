/*
 * Follows the session's swap and match counters and, after a long enough cascade, plays a pop-in,
 * hold and fade-out on one picture together with a sound. A coroutine started on enable waits for
 * a new swap, lets the board come to rest and passes the growth of the match count to Praise,
 * which picks the level and builds the tween sequence. The coroutine then polls anim_ to learn
 * when the praise is over, and Hide kills and drops that same sequence.
 */
#include "game/hud/combo_feedback.h"

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "game/utils/utils.h"
#include "game/profile/project_parameters.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void ComboFeedback::Awake() { main = this; }

void ComboFeedback::OnDestroy() {
    if (anim_) anim_->Kill();
    // Cleared only while it still points here, so an instance that has since taken over in Awake
    // is not lost.
    if (main == this) main = nullptr;
}

void ComboFeedback::OnEnable() {
    Hide();
    StartCoroutine(Watching());
}

void ComboFeedback::OnDisable() {
    StopAllCoroutines();
    Hide();
}

bool ComboFeedback::IsPlaying() const { return anim_ && anim_->IsActive(); }

void ComboFeedback::Hide() {
    if (anim_) anim_->Kill();
    anim_.reset();
    if (Engine::Image* image = imgText.get()) image->gameObject->SetActive(false);
}

Engine::Routine ComboFeedback::Watching() {
    auto still = [] { return SessionAssistant::main && SessionAssistant::main->CanIWait(); };
    SessionAssistant* s = SessionAssistant::main;
    // Without a session at enable time the coroutine ends, and watching begins again only with the
    // next OnEnable.
    if (!s) co_return;
    int32_t swaps = s->swapEvent, matches = s->matchCount;
    while (true) {
        while ((s = SessionAssistant::main) && s->swapEvent <= swaps) {
            // A new level counts from zero again.
            if (s->swapEvent < swaps) swaps = s->swapEvent;
            co_await Engine::NextFrame{};
        }
        if (!s) co_return;
        swaps = s->swapEvent;
        matches = s->matchCount;
        co_await Engine::NextFrame{};
        co_await Utils::Utils::WaitFor(still, 0.5f);
        // The session can go away during the waits, so it is read afresh instead of trusting the
        // old pointer.
        if (!(s = SessionAssistant::main)) co_return;
        // The base was read when the swap was noticed: 12 then and 16 at rest make a cascade of 4.
        const int cascade = s->matchCount - matches;
        if (cascade < 3) {
            Hide();
            continue;
        }
        Praise(cascade);
        while (IsPlaying()) co_await Engine::NextFrame{};
        Hide();
    }
}

void ComboFeedback::Praise(int cascade) {
    Engine::Image* image = imgText.get();
    if (!image) return;
    std::vector<Feedback> levels = feedbacks;
    if (levels.empty() && ProjectParameters::main)
        for (const auto& f : ProjectParameters::main->feedbacks) levels.push_back({f.count, f.audioClipName});
    // The highest level the cascade reached; below every level the picture stays as it was and
    // the first level's sound plays.
    int chosen = -1;
    // Searching from the end relies on levels sorted by rising count. With counts 3, 5 and 8, a
    // cascade of 6 fails at 8 and stops at 5, so index 1 is chosen.
    for (int i = static_cast<int>(levels.size()) - 1; i >= 0; --i)
        if (levels[static_cast<size_t>(i)].count <= cascade) {
            chosen = i;
            break;
        }
    if (chosen >= 0 && chosen < static_cast<int>(imgCombos.size())) image->sprite = imgCombos[static_cast<size_t>(chosen)];
    image->gameObject->SetActive(true);

    Engine::Transform* t = image->transform;
    Engine::DOKill(t);
    t->localScale = {0.2f, 0.2f, 1};
    image->color.a = 1;
    auto seq = Engine::Tweens::NewSequence();
    seq->Append(Engine::DOScale(t, 1.f, 0.35f)->SetEase(Engine::Ease::OutBack).shared_from_this());
    // Entrance (0.35) and exit (0.3) take 0.65 seconds, so the default 1.4 leaves a hold of 0.75.
    // A shorter showSeconds drops the hold but still plays both ends in full.
    seq->AppendInterval(std::max(0.f, showSeconds - 0.65f));
    seq->Append(Engine::DOFade(image, 0.f, 0.3f)->shared_from_this());
    // Joined, not appended, so the picture grows while it fades.
    seq->Join(Engine::DOScale(t, 1.25f, 0.3f)->SetEase(Engine::Ease::InQuad).shared_from_this());
    seq->SetTarget(t);
    anim_ = seq;

    if (!levels.empty()) AudioAssistant::Shot(levels[static_cast<size_t>(std::max(chosen, 0))].audioClipName);
}

bool ComboFeedback::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Image* image = nullptr;
    auto* combo = element.AddComponent<ComboFeedback>();
    if (!p.ChildComponent("image", image) || !p.Texts("sprites", combo->imgCombos) || !p.Number("seconds", combo->showSeconds))
        return false;
    if (!image) return p.Fail("a combo praise needs an \"image\" child to show");
    combo->imgText = image;
    return true;
}

}  // namespace Kestrel
