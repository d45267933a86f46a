#include "game/shell/c_panel.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/time.h"

namespace Kestrel {

void CPanel::Awake() { anim = GetComponent<Engine::ClipAnimation>(); }

void CPanel::OnEnable() { freez = false; }

// A panel switched off in the middle of its clip (directly, or with its parent) never reaches
// the end of the clip; it must not hold the interface for good.
void CPanel::OnDisable() { SetIsPlaying(false); }

void CPanel::OnDestroy() { SetIsPlaying(false); }

void CPanel::SetIsPlaying(bool value) {
    if (_isPlaying == value) return;
    _isPlaying = value;
    uiAnimation += value ? 1 : -1;
}

bool CPanel::GetVisible() const { return gameObject->activeSelf(); }

void CPanel::SetVisible(bool visible, bool immediate) {
    if (gameObject->activeSelf() == visible) return;
    currentClip.clear();
    if (visible) {
        gameObject->SetActive(true);
        if (show.empty()) return;
        currentClip = show;
    } else {
        if (hide.empty()) {
            gameObject->SetActive(false);
            return;
        }
        currentClip = hide;
    }
    if (immediate) {
        // The end of the transition at once: shown at rest, or hidden and switched off.
        if (Engine::ClipAnimation* a = anim.get()) a->Sample(currentClip, a->Length(currentClip));
        if (!visible) gameObject->SetActive(false);
        return;
    }
    Play(currentClip);
}

void CPanel::Play(std::string_view clip) {
    // One clip at a time: the one it replaces would otherwise end the new one's count early.
    if (clip_) clip_.Stop();
    SetIsPlaying(false);
    clip_ = StartCoroutine(ClipRoutine(std::string(clip)));
}

void CPanel::PlayClip(std::string_view clip) {
    if (_isPlaying) return;
    Play(clip);
}

Engine::Routine CPanel::ClipRoutine(std::string clip) {
    SetIsPlaying(true);
    Engine::ClipAnimation* a = anim.get();
    if (a) a->Play(clip);
    const float length = a ? a->Length(clip) : 0.f;
    float t = 0;
    while (true) {
        if (t >= length) {
            SetIsPlaying(false);
            if (clip == hide) gameObject->SetActive(false);
            co_return;
        }
        // Real time: panels finish even under a page that stops the game's clock.
        t += std::clamp(Engine::Time::unscaledDeltaTime, 0.f, Engine::Time::maximumDeltaTime);
        if (Engine::ClipAnimation* now = anim.get()) now->Sample(clip, t);
        co_await Engine::NextFrame{};
    }
}

}  // namespace Kestrel
