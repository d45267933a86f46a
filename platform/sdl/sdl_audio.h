#pragma once
// Sound through SDL_mixer: every effect is synthesized when the device opens; the music
// tracks are synthesized on a worker thread and start as soon as they are ready. Channel 0 is
// kept for music, the others play effects.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace Kestrel::Platform {

class SdlAudio : public Engine::AudioBackend {
public:
    // Opens the default sound device (SDL_AUDIODRIVER chooses the driver). None, with a
    // reason in `error`, when there is no device. Without `waitForEffects` the effects are
    // still being synthesized on other threads when it returns, and AwaitEffects must be
    // called before the catalogue is read (the window can open in the meantime).
    static std::shared_ptr<SdlAudio> Open(std::string* error = nullptr, bool waitForEffects = true);
    void AwaitEffects();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::vector<Engine::AudioCatalogEntry> Effects() const override { return effects_; }
    std::vector<Engine::AudioCatalogEntry> Tracks() const override { return tracks_; }
    void PlayEffect(const Engine::AudioClip& clip, float volume) override;
    void PlayMusic(const Engine::AudioClip& clip, float volume) override;
    void SetMusicVolume(float volume) override;
    void StopMusic() override;

    // Once per frame: starts a requested track whose samples have just become ready.
    void Poll();
    // Holds every channel, music included, where it is (the window is minimised); false plays
    // them on from there.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // Blocks until every track is synthesized (tests and screenshots).
    void WaitForTracks();
    int sampleRate() const { return rate_; }
    int effectsPlayed() const { return played_; }

private:
    SdlAudio() = default;
    struct Clip {
        std::vector<int16_t> pcm;  // interleaved stereo at the device rate
        Mix_Chunk* chunk = nullptr;
    };
    void MakeChunk(Clip& c);
    struct Take {
        std::string effect;
        int variant;
        std::vector<float> mono;
    };
    std::vector<Take> takes_;  // written by the synthesis threads until they are joined
    std::vector<std::thread> synthesis_;
    Clip* FindTrack(const std::string& name);

    int rate_ = 44100;
    std::map<std::string, Clip, std::less<>> clips_;
    std::vector<Engine::AudioCatalogEntry> effects_, tracks_;
    // Track samples are written by the worker and only read after `tracksReady_` is set.
    std::map<std::string, Clip, std::less<>> trackClips_;
    std::thread worker_;
    std::atomic<bool> tracksReady_{false};
    std::atomic<bool> cancel_{false};
    bool tracksAttached_ = false;
    std::string pendingTrack_;
    float musicVolume_ = 1;
    int played_ = 0;
    bool paused_ = false;
    std::set<std::string, std::less<>> reported_;
};

}  // namespace Kestrel::Platform
