#pragma once
// Plays every sound of the game by name and the music track of the current page.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class AudioAssistant : public Engine::Component {
public:
    struct Sound {
        std::string name;
        std::vector<Engine::AudioClip> clips;
    };

    static inline AudioAssistant* main = nullptr;

    static constexpr std::string_view keyMusicOn = "set_Music";
    static constexpr std::string_view keySfxOn = "set_SFX";

    Engine::AudioSource music{Engine::AudioSource::Kind::Music};
    Engine::AudioSource sfx{Engine::AudioSource::Kind::Effects};
    bool isMusicOn = true;
    bool isSfxOn = true;
    // Scene configuration; left empty, they are filled from what the sound device offers.
    std::vector<Sound> tracks;
    std::vector<Sound> sounds;
    // Effects played in the current window: one effect plays at most once per window however
    // many pieces ask for it.
    static inline std::vector<std::string> mixBuffer;
    static inline float mixBufferClearDelay = 0.1f;
    std::string currentTrack;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Plays the effect `name` once (through the main instance; nothing without one).
    static void Shot(std::string_view name);
    void PlayMusic(std::string_view trackName);
    void PlayMusic() { PlayMusic(currentTrack); }
    void Stop();
    void SetMusicOn(bool on);
    void SetSfxOn(bool on);
    bool MusicVolume() const { return isMusicOn; }
    bool SfxVolume() const { return isSfxOn; }
    void MusicVolume(bool on) { SetMusicOn(on); }
    void SfxVolume(bool on) { SetSfxOn(on); }

    // Seconds each half of a music change takes (fade out, then fade in), in real time.
    static constexpr float kFadeSeconds = 0.3f;

private:
    void PlayShot(std::string_view name);
    Engine::Routine CrossFade(Engine::AudioClip to, bool hasClip);
    static Engine::Routine ClearMixBuffer();
    float MusicVolumeMax() const;
    float SfxVolumeMax() const;

    Engine::RoutineHandle fade_;
    Engine::RoutineHandle clearer_;
    // Clip choice must not draw from the game's random generator: a seeded run would then play
    // differently depending on whether sound is switched on.
    std::minstd_rand pick_{12345};
    std::vector<std::string> reportedUnknown_;
};

}  // namespace Kestrel
