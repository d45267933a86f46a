/*
 * Routes sound requests from sources to the installed backend, or to a silent one when none is
 * installed. Each source keeps its own clip, volume and playing state, while the mute flag and
 * current music volume are shared by all. Muted music is still started, at volume 0, so unmuting
 * can restore it; muted effects are dropped.
 */
#include "engine/audio.h"

#include <algorithm>

namespace Kestrel::Engine {
namespace {
std::shared_ptr<AudioBackend>& Installed() {
    static std::shared_ptr<AudioBackend> backend;
    return backend;
}
}  // namespace

AudioBackend& Audio::backend() {
    static AudioBackend silent;
    auto& b = Installed();
    return b ? *b : silent;
}

void Audio::SetBackend(std::shared_ptr<AudioBackend> backend) { Installed() = std::move(backend); }

void Audio::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    backend().SetMusicVolume(muted ? 0 : musicVolume_);
}

void AudioSource::SetClip(const AudioClip* clip) {
    // Clips compare by value, so setting an equal clip again doesn't interrupt the music.
    bool same = clip ? (hasClip_ && clip_ == *clip) : !hasClip_;
    if (same) return;
    if (playing_) Stop();
    hasClip_ = clip != nullptr;
    clip_ = clip ? *clip : AudioClip{};
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    // A stopped source must not alter the shared channel; its volume is applied by Play.
    if (kind_ != Kind::Music || !playing_) return;
    Audio::musicVolume_ = volume_;
    Audio::backend().SetMusicVolume(Audio::muted_ ? 0 : volume_);
}

void AudioSource::Play() {
    if (!hasClip_) return;
    if (kind_ == Kind::Music) {
        Audio::musicVolume_ = volume_;
        Audio::backend().PlayMusic(clip_, Audio::muted_ ? 0 : volume_);
        playing_ = true;
    } else if (!Audio::muted_) {
        Audio::backend().PlayEffect(clip_, volume_);
    }
}

void AudioSource::Stop() {
    if (kind_ == Kind::Music && playing_) Audio::backend().StopMusic();
    playing_ = false;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (Audio::muted_) return;
    Audio::backend().PlayEffect(clip, std::clamp(volume_ * volumeScale, 0.f, 1.f));
}

}  // namespace Kestrel::Engine
