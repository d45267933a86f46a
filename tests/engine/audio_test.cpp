/*
 * Checks how muting affects sound by installing a backend that writes each call down as text and
 * comparing the whole list, order included. The backend and the mute state are shared by all
 * sources, so each test unmutes and removes its recorder before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace Kestrel::Engine {
namespace {

class Recorder : public AudioBackend {
public:
    std::vector<std::string> calls;
    void PlayEffect(const AudioClip& clip, float volume) override { calls.push_back("effect " + clip.name + " " + Vol(volume)); }
    void PlayMusic(const AudioClip& clip, float volume) override { calls.push_back("music " + clip.name + " " + Vol(volume)); }
    void SetMusicVolume(float volume) override { calls.push_back("volume " + Vol(volume)); }
    void StopMusic() override { calls.push_back("stop"); }
    // Whole percent, rounded by adding a half, so that float noise cannot change the expected
    // strings.
    static std::string Vol(float v) { return std::to_string(static_cast<int>(v * 100 + 0.5f)); }
};

TEST(AudioMute, SilencesEffectsAndMusicAndGivesTheMusicItsVolumeBack) {
    auto recorder = std::make_shared<Recorder>();
    Audio::SetBackend(recorder);
    AudioSource music(AudioSource::Kind::Music), sfx(AudioSource::Kind::Effects);
    const AudioClip track{"Map", 30}, pop{"Buy", 0.5f};
    music.SetClip(&track);
    music.SetVolume(0.7f);
    music.Play();
    sfx.SetClip(&pop);

    Audio::SetMuted(true);
    sfx.Play();
    sfx.PlayOneShot(pop);
    music.SetVolume(0.5f);  // a fade carries on, unheard
    Audio::SetMuted(false);
    sfx.PlayOneShot(pop, 0.5f);

    // The second "volume 0" is the fade to 0.5 made while muted; unmuting then sends 50, not the
    // earlier 70. The two effects played while muted leave no entry.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"music Map 70", "volume 0", "volume 0", "volume 50", "effect Buy 50"}));
    Audio::SetBackend(nullptr);
}

TEST(AudioMute, MusicStartedWhileMutedStartsSilent) {
    auto recorder = std::make_shared<Recorder>();
    Audio::SetBackend(recorder);
    AudioSource music(AudioSource::Kind::Music);
    const AudioClip track{"Field", 30};
    music.SetClip(&track);
    music.SetVolume(0.6f);
    Audio::SetMuted(true);
    music.Play();
    Audio::SetMuted(false);
    // Music started while muted still reaches the backend, at volume 0, so unmuting only has to
    // raise the volume.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"volume 0", "music Field 0", "volume 60"}));
    Audio::SetBackend(nullptr);
}

}  // namespace
}  // namespace Kestrel::Engine
