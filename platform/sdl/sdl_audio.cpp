/*
 * Turns synthesized sound into SDL_mixer chunks and plays them. Open fills a list of empty takes,
 * starts the threads that synthesize them, then starts one worker for the music. AwaitEffects
 * joins the first group and builds the effect clips and their catalogue; FindTrack does the same
 * joining and chunk building for music, on first use after the worker finishes. There are no
 * locks: background threads touch only their own takes or the track map, and the calling side
 * reads these after a join.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "platform/sdl/synth.h"

namespace Kestrel::Platform {
namespace {
constexpr int kMusicChannel = 0;
constexpr int kChannels = 32;

// Scaling by 32767 keeps both ends symmetric: 1 gives 32767, -1 gives -32767, and anything louder
// is clamped rather than wrapping round.
int16_t ToS16(float v) { return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }

int MixVolume(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

std::string ClipName(const std::string& sound, int variant) { return sound + "#" + std::to_string(variant); }
}  // namespace

std::shared_ptr<SdlAudio> SdlAudio::Open(std::string* error, bool waitForEffects) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Exactly this format, so the synthesized samples need no conversion.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::shared_ptr<SdlAudio> a(new SdlAudio());
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&freq, &format, &channels);
    a->rate_ = freq;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);

    // Every take of every effect, synthesized on a few threads at once: done one after the other
    // on the main thread they were most of the time between starting the game and its first frame.
    for (const SynthEffect& e : SynthEffectList())
        for (int v = 0; v < e.variants; ++v) a->takes_.push_back({e.name, v, {}});
    {
        // Threads share this counter, each increment claiming one take, so no two write the same
        // element. It is shared-owned because the threads can outlive this block.
        auto next = std::make_shared<std::atomic<size_t>>(0);
        // A raw pointer is enough, since the destructor joins the threads before any member goes
        // away.
        SdlAudio* self = a.get();
        // hardware_concurrency may return 0 when the count is unknown; the clamp still gives one
        // thread.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        for (unsigned k = 0; k < threads; ++k)
            a->synthesis_.emplace_back([self, next] {
                for (size_t i; (i = (*next)++) < self->takes_.size() && !self->cancel_;)
                    self->takes_[i].mono = SynthesizeEffect(self->takes_[i].effect, self->takes_[i].variant, self->rate_);
            });
    }
    if (waitForEffects) a->AwaitEffects();
    // Tracks are listed before they are synthesized, so their length is given as 0.
    for (const std::string& t : SynthTrackList()) a->tracks_.push_back({t, {{ClipName(t, 0), 0.f}}});
    SdlAudio* raw = a.get();
    a->worker_ = std::thread([raw] {
        for (const std::string& t : SynthTrackList()) {
            if (raw->cancel_) return;
            std::vector<float> st = SynthesizeTrack(t, raw->rate_);
            Clip c;
            c.pcm.resize(st.size());
            std::transform(st.begin(), st.end(), c.pcm.begin(), ToS16);
            raw->trackClips_.emplace(ClipName(t, 0), std::move(c));
        }
        // Set last, so whoever sees true also sees the finished map. A cancelled worker returns
        // without setting it.
        raw->tracksReady_ = true;
    });
    return a;
}

void SdlAudio::AwaitEffects() {
    // Later calls return here, so callers may repeat this freely.
    if (synthesis_.empty()) return;
    for (std::thread& t : synthesis_) t.join();
    synthesis_.clear();
    // Walks takes_ in the order Open filled it: effects with 3 and 2 variants use takes 0-2, then
    // 3-4.
    size_t take = 0;
    for (const SynthEffect& e : SynthEffectList()) {
        Engine::AudioCatalogEntry entry{e.name, {}};
        for (int v = 0; v < e.variants; ++v) {
            const std::vector<float>& mono = takes_[take++].mono;
            Clip c;
            c.pcm.resize(mono.size() * 2);
            for (size_t i = 0; i < mono.size(); ++i) c.pcm[2 * i] = c.pcm[2 * i + 1] = ToS16(mono[i]);
            MakeChunk(c);
            std::string name = ClipName(e.name, v);
            entry.clips.push_back({name, float(mono.size()) / float(rate_)});
            // Moving the clip hands over its sample buffer without relocating it, so the chunk's
            // pointer stays valid.
            clips_.emplace(name, std::move(c));
        }
        effects_.push_back(std::move(entry));
    }
    takes_.clear();
}

// Threads are joined first because they write into members. Channels are halted before chunks are
// freed, and the samples themselves go last, with the maps.
SdlAudio::~SdlAudio() {
    cancel_ = true;
    for (std::thread& t : synthesis_) t.join();
    if (worker_.joinable()) worker_.join();
    Mix_HaltChannel(-1);
    for (auto& [n, c] : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    for (auto& [n, c] : trackClips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::MakeChunk(Clip& c) {
    // The chunk only points at the samples; the clip keeps them alive.
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), Uint32(c.pcm.size() * sizeof(int16_t)));
}

void SdlAudio::PlayEffect(const Engine::AudioClip& clip, float volume) {
    AwaitEffects();
    auto it = clips_.find(clip.name);
    if (it == clips_.end() || !it->second.chunk) {
        // insert succeeds once per name, so a missing clip is logged a single time.
        if (reported_.insert(clip.name).second) Engine::Log::Warning("no sound clip '" + clip.name + "'");
        return;
    }
    // Pick a free channel first, so its volume is set before the first sample mixes.
    for (int ch = 1; ch < kChannels; ++ch) {
        if (Mix_Playing(ch)) continue;
        Mix_Volume(ch, MixVolume(volume));
        if (Mix_PlayChannel(ch, it->second.chunk, 0) >= 0) ++played_;
        return;
    }
    // Every channel busy: a dropped effect is better than cutting one off mid-sound.
}

SdlAudio::Clip* SdlAudio::FindTrack(const std::string& name) {
    if (!tracksReady_) return nullptr;
    if (!tracksAttached_) {
        tracksAttached_ = true;
        if (worker_.joinable()) worker_.join();
        for (auto& [n, c] : trackClips_) MakeChunk(c);
    }
    auto it = trackClips_.find(name);
    return it == trackClips_.end() ? nullptr : &it->second;
}

void SdlAudio::PlayMusic(const Engine::AudioClip& clip, float volume) {
    musicVolume_ = volume;
    Mix_Volume(kMusicChannel, MixVolume(volume));
    Clip* c = FindTrack(clip.name);
    if (!c) {
        if (!tracksReady_) {
            // A newer request replaces an older one still waiting.
            pendingTrack_ = clip.name;  // starts from Poll once synthesized
            return;
        }
        if (reported_.insert(clip.name).second) Engine::Log::Warning("no music clip '" + clip.name + "'");
        return;
    }
    pendingTrack_.clear();
    Mix_PlayChannel(kMusicChannel, c->chunk, -1);
}

void SdlAudio::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    Mix_Volume(kMusicChannel, MixVolume(volume));
}

void SdlAudio::StopMusic() {
    // Without this, Poll would start the stopped track later.
    pendingTrack_.clear();
    Mix_HaltChannel(kMusicChannel);
}

void SdlAudio::Poll() {
    if (pendingTrack_.empty() || !tracksReady_) return;
    // Taken into a local because PlayMusic itself changes pendingTrack_.
    std::string name = std::move(pendingTrack_);
    pendingTrack_.clear();
    PlayMusic({name, 0}, musicVolume_);
}

void SdlAudio::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void SdlAudio::WaitForTracks() {
    if (worker_.joinable()) worker_.join();
    // Called for its attaching step; the result is ignored.
    FindTrack("");
}

}  // namespace Kestrel::Platform
