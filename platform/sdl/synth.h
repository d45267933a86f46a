#pragma once
// The game's sounds, synthesized at start-up: short effects built from envelopes, chirps, noise
// bursts, bells and chords, and gentle music loops. Everything is deterministic: the same name
// always gives the same samples.
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Platform {

struct SynthEffect {
    std::string name;
    int variants = 1;  // interchangeable takes (pitch or timing nuances); one is picked per play
};

// Every effect the game plays, and every music track of its pages.
const std::vector<SynthEffect>& SynthEffectList();
const std::vector<std::string>& SynthTrackList();
bool IsSynthEffect(std::string_view name);
bool IsSynthTrack(std::string_view name);

// Mono samples in [-1, 1]; empty for a name that is not in the list.
std::vector<float> SynthesizeEffect(std::string_view name, int variant, int sampleRate);
// Interleaved stereo samples that loop seamlessly; empty for an unknown track.
std::vector<float> SynthesizeTrack(std::string_view name, int sampleRate);

}  // namespace Kestrel::Platform
