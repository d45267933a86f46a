/*
 * Plays effects by name and fades between music tracks, through the instance that Awake stores in
 * main. An effect goes from Shot to PlayShot, which notes its name in mixBuffer; a timed routine
 * empties that buffer, so repeats are dropped only for a short time. Music goes through PlayMusic,
 * which remembers the track and hands the change to CrossFade, with one fade running at a time.
 * The on and off switches are saved as they change and read back in Awake.
 */
#include "game/shell/audio_assistant.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/project_parameters.h"

namespace Kestrel {
using namespace Engine;

namespace {
std::vector<AudioAssistant::Sound> FromCatalog(const std::vector<AudioCatalogEntry>& catalog) {
    std::vector<AudioAssistant::Sound> out;
    out.reserve(catalog.size());
    for (const auto& e : catalog) out.push_back({e.name, e.clips});
    return out;
}
}  // namespace

void AudioAssistant::Awake() {
    main = this;
    isMusicOn = KestrelPrefs::GetBool(keyMusicOn, true);
    isSfxOn = KestrelPrefs::GetBool(keySfxOn, true);
    // Lists already set in the scene take precedence; only empty ones are filled from the device.
    if (sounds.empty()) sounds = FromCatalog(Audio::backend().Effects());
    if (tracks.empty()) tracks = FromCatalog(Audio::backend().Tracks());
    sfx.SetVolume(SfxVolumeMax());
    music.SetVolume(MusicVolumeMax());
}

void AudioAssistant::OnEnable() {
    // Enabling the object again must not start a second clearing routine beside a live one, as
    // that would shorten the window.
    if (!clearer_ || clearer_.done()) clearer_ = StartCoroutine(ClearMixBuffer());
}

void AudioAssistant::OnDestroy() {
    music.Stop();
    // A later instance may have taken over main; its pointer must survive the end of this one.
    if (main == this) main = nullptr;
}

float AudioAssistant::MusicVolumeMax() const {
    return ProjectParameters::main ? ProjectParameters::main->music_volume_max : 0.7f;
}

float AudioAssistant::SfxVolumeMax() const {
    return ProjectParameters::main ? ProjectParameters::main->sfx_volume_max : 0.4f;
}

void AudioAssistant::Shot(std::string_view name) {
    if (main) main->PlayShot(name);
}

// Unknown names, repeats within the window and sounds without clips are dropped. An unknown name
// is logged once, so a piece that keeps asking for it does not flood the log.
void AudioAssistant::PlayShot(std::string_view name) {
    if (!isSfxOn) return;
    auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
    if (it == sounds.end()) {
        // Without a sound device no name is known; only a name the device lacks is worth a word.
        if (!sounds.empty() && std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) == reportedUnknown_.end()) {
            reportedUnknown_.emplace_back(name);
            Log::Warning("no sound named '" + std::string(name) + "'");
        }
        return;
    }
    if (std::find(mixBuffer.begin(), mixBuffer.end(), name) != mixBuffer.end()) return;
    if (it->clips.empty()) return;
    mixBuffer.emplace_back(name);
    std::uniform_int_distribution<size_t> d(0, it->clips.size() - 1);
    // Read again for each effect, so a changed volume setting applies from the next sound.
    sfx.SetVolume(SfxVolumeMax());
    sfx.PlayOneShot(it->clips[d(pick_)]);
}

// The window is a fixed beat and does not start with the sound: with a delay of 0.1, an effect
// played at 0.09 s may play again at 0.11 s. It runs in real time, so a paused game still clears
// it.
Routine AudioAssistant::ClearMixBuffer() {
    for (;;) {
        co_await WaitForSecondsRealtime(mixBufferClearDelay);
        mixBuffer.clear();
    }
}

void AudioAssistant::PlayMusic(std::string_view trackName) {
    // Stored before the switch is tested, so a track asked for while music is off plays once it is
    // turned on.
    if (!trackName.empty()) currentTrack = std::string(trackName);
    if (!isMusicOn) return;
    const Sound* track = nullptr;
    for (const auto& t : tracks)
        if (t.name == trackName) track = &t;  // the last track of that name wins
    AudioClip to;
    bool has = track && !track->clips.empty();
    if (has) {
        std::uniform_int_distribution<size_t> d(0, track->clips.size() - 1);
        to = track->clips[d(pick_)];
    }
    // Two fades at once would both set the volume each frame.
    if (fade_) fade_.Stop();
    if (!gameObject->activeInHierarchy()) {
        // No routines on an inactive object: switch at once.
        music.SetClip(has ? &to : nullptr);
        if (has) {
            music.SetVolume(MusicVolumeMax());
            music.Play();
        }
        return;
    }
    fade_ = StartCoroutine(CrossFade(to, has));
}

// Fades the playing track out, then the new one in; each half takes kFadeSeconds of real time,
// so a page that freezes the game (time scale 0) still changes its music.
Routine AudioAssistant::CrossFade(AudioClip to, bool hasClip) {
    const float maxVolume = MusicVolumeMax();
    // If the chosen clip is already playing, it is not restarted; only its volume rises to the
    // maximum. This also rescues a clip caught halfway through its fade out.
    bool continuing = hasClip && music.isPlaying() && music.clip() && *music.clip() == to;
    if (!continuing && music.clip() && music.isPlaying()) {
        // Starts from the present volume, not the maximum, so an interrupted fade goes on without
        // a jump. From 0.4 with half the time left, the volume is 0.2.
        float from = music.volume();
        for (float left = kFadeSeconds; left > 0; left -= Time::unscaledDeltaTime) {
            music.SetVolume(from * left / kFadeSeconds);
            co_await NextFrame{};
        }
        music.SetVolume(0);
    }
    if (!hasClip) {
        music.Stop();
        music.SetClip(nullptr);
        co_return;
    }
    if (!continuing) {
        music.SetClip(&to);
        music.SetVolume(0);
        music.Play();
    }
    float from = music.volume();
    for (float t = 0; t < kFadeSeconds; t += Time::unscaledDeltaTime) {
        music.SetVolume(from + (maxVolume - from) * t / kFadeSeconds);
        co_await NextFrame{};
    }
    // The last step of the loop ends short of the full time, so the exact maximum is set here.
    music.SetVolume(maxVolume);
}

// The fade is stopped first, or it could start the music again. currentTrack is kept for
// SetMusicOn.
void AudioAssistant::Stop() {
    if (fade_) fade_.Stop();
    music.Stop();
}

void AudioAssistant::SetMusicOn(bool on) {
    // Must be set before PlayMusic, which returns early while music is off.
    isMusicOn = on;
    KestrelPrefs::SetBool(keyMusicOn, on);
    if (on)
        PlayMusic();
    else
        Stop();
}

void AudioAssistant::SetSfxOn(bool on) {
    isSfxOn = on;
    KestrelPrefs::SetBool(keySfxOn, on);
}

}  // namespace Kestrel
