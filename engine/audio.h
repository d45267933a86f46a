#pragma once
// Sound output as the game sees it: effect clips played once at a volume, and one music channel
// that loops a clip. The platform installs a backend that makes sound; until then (and in
// headless runs) the silent backend accepts every call and plays nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Engine {

// A playable piece of sound, known to the backend by `name`.
struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    bool operator==(const AudioClip&) const = default;
};

// A named sound with its interchangeable clips (one is picked each time it plays).
struct AudioCatalogEntry {
    std::string name;
    std::vector<AudioClip> clips;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // What the backend can play: effect sounds and music tracks by name.
    virtual std::vector<AudioCatalogEntry> Effects() const { return {}; }
    virtual std::vector<AudioCatalogEntry> Tracks() const { return {}; }
    virtual void PlayEffect(const AudioClip& /*clip*/, float /*volume*/) {}
    // Starts `clip` looping on the music channel, replacing what plays there.
    virtual void PlayMusic(const AudioClip& /*clip*/, float /*volume*/) {}
    virtual void SetMusicVolume(float /*volume*/) {}
    virtual void StopMusic() {}
};

class Audio {
public:
    static AudioBackend& backend();
    // Installs the backend sounds go to; none restores the silent one.
    static void SetBackend(std::shared_ptr<AudioBackend> backend);
    // Silences everything (a full-screen advert has the sound): effects are not played and the
    // music goes quiet where it is, coming back at its volume when unmuted.
    static void SetMuted(bool muted);
    static bool muted() { return muted_; }

private:
    friend class AudioSource;
    static inline bool muted_ = false;
    static inline float musicVolume_ = 1;  // of the music playing, while muted
};

// A player of clips. The music kind holds one clip that loops while playing; the effects kind
// fires one-shots. The state (clip, volume, playing) lives here, so the game behaves the same
// whether or not a device makes sound.
class AudioSource {
public:
    enum class Kind { Music, Effects };
    explicit AudioSource(Kind kind) : kind_(kind) {}

    const AudioClip* clip() const { return hasClip_ ? &clip_ : nullptr; }
    // Changing the clip of a playing music source stops it, as a player of one clip would.
    void SetClip(const AudioClip* clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool isPlaying() const { return playing_; }
    void Play();
    void Stop();
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);

private:
    Kind kind_;
    AudioClip clip_;
    bool hasClip_ = false;
    float volume_ = 1;
    bool playing_ = false;
};

}  // namespace Kestrel::Engine
