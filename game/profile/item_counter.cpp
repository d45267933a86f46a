/*
 * Keeps a text label in step with one inventory count. A feature changes the profile and raises
 * the shared `refresh`; Invoke then calls the registered handlers, and a counter's Refresh reads
 * the live profile and hands the number to Show. Coins on a counter that is already on screen get
 * there through a tween, other counts are written at once. Show records in shown_ what the label
 * reads, so a count that is interrupted by a new amount continues from that number.
 */
#include "game/profile/item_counter.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "game/profile/profile_assistant.h"

namespace Kestrel {

// Tokens start at 1 and only grow, so 0 names no listener and can stand for "not registered".
RefreshNotification::Token RefreshNotification::AddListener(std::function<void()> handler) {
    Token t = next_++;
    listeners_.emplace_back(t, std::move(handler));
    return t;
}

void RefreshNotification::RemoveListener(Token token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void RefreshNotification::Invoke() {
    std::vector<Token> tokens;
    tokens.reserve(listeners_.size());
    for (const auto& l : listeners_) tokens.push_back(l.first);
    for (Token t : tokens) {
        // A listener may remove others (a counter destroyed by a refresh): look each one up again.
        std::function<void()> handler;
        for (const auto& l : listeners_)
            if (l.first == t) handler = l.second;
        // Runs a copy of the handler, so a listener that removes itself here does not destroy the
        // function it is running in.
        if (handler) handler();
    }
}

void ItemCounter::Awake() {
    label = GetComponent<Engine::Text>();
    if (!label) label = GetComponentInChildren<Engine::Text>(true);
    Engine::Ref<ItemCounter> self(this);
    token_ = refresh.AddListener([self] {
        if (self) self->Refresh();
    });
}

// isInitialized stays false during this first Refresh, so coins appear at their present amount
// instead of counting from an old one.
void ItemCounter::OnEnable() {
    isInitialized = false;
    Refresh();
    isInitialized = true;
}

void ItemCounter::OnDisable() {
    StopCounting();
    isInitialized = false;
}

void ItemCounter::OnDestroy() {
    StopCounting();
    refresh.RemoveListener(token_);
}

void ItemCounter::Refresh() {
    const UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
    if (!profile) {
        StopCounting();
        Show(0);
        return;
    }
    const int64_t target = profile->Count(itemID);
    if (itemID == "coins" && isInitialized && gameObject->activeInHierarchy() && Engine::World::current()) {
        // Already counting to this amount: a second refresh must not start the two seconds again
        // from the middle.
        if (counting_ && counting_->IsActive() && target == countTo_) return;
        StopCounting();
        if (target == shown_) return;
        // The tween runs a progress from 0 to 1; the numbers stay integers all the way.
        const int64_t from = shown_;
        countTo_ = target;
        Engine::Ref<ItemCounter> self(this);
        counting_ = Engine::Tweens::To([] { return 0.f; },
                                       [self, from, target](float p) {
                                           // From 100 to 40 at progress 0.5 the label reads 100 +
                                           // round(-60 * 0.5) = 70.
                                           if (self)
                                               self->Show(from + std::llround(double(target - from) * double(p)));
                                       },
                                       1.f, coinsCountSeconds);
        // Interface time: the count goes on under a page that pauses the game.
        counting_->SetEase(Engine::Ease::InOutCirc).SetUpdate(true).SetTarget(this);
        counting_->OnComplete([self, target] {
            if (self) self->Show(target);
        });
        return;
    }
    StopCounting();
    Show(target);
}

void ItemCounter::Show(int64_t n) {
    shown_ = n;
    if (label) label->text = std::to_string(n);
}

void ItemCounter::StopCounting() {
    if (counting_) counting_->Kill();
    counting_.reset();
}

}  // namespace Kestrel
