#pragma once
// Self-removing board effects. The engine draws no particles, so a burst is the effect's
// skeleton playing one clip: ParticleSystem holds the burst's timing and starts the clip, and
// ParticleEffect places the effect on the board and removes it once the burst has died away.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

class ParticleSystem : public Engine::Component {
public:
    float duration = 0.5f;       // how long the system emits
    float startLifetime = 0.5f;  // how long what it emitted lasts
    bool playOnAwake = true;
    std::string clip = "play";   // the skeleton clip that draws the burst

    void Play();
    bool isPlaying() const { return playing_; }

    void Start() override;

private:
    bool playing_ = false;
};

class ParticleEffect : public Engine::Component {
public:
    Engine::Ref<ParticleSystem> ps;
    std::string sortingLayer = "Effects";
    int32_t sortingOrder = 0;
    bool killAfterLifetime = true;

    void Start() override;
};

}  // namespace Kestrel
