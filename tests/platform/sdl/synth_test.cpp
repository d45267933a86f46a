// Synthesized sounds and the SDL_mixer device (disk driver: the mixed output lands in a file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/synth.h"

using namespace Kestrel::Platform;

namespace {
// Every effect the game plays by name.
const char* const kGameSounds[] = {
    "BlockCrush", "BagCrush", "ChocolateCrush", "CandleCrush", "KeyBoxCrush", "ThornMove", "WeedCrush", "WeedCreate",
    "JellyCrush", "GlassCrush", "GlassCreate", "ChipCrush", "ChipCrushVoice", "CreateCrossBomb", "CreateBomb",
    "CreateColorBomb", "RainbowHeartCreate", "LadybirdCreate", "CrossBombCrush", "ColorBombCrush", "LadybirdCrush",
    "RainbowHeartCrush", "SugarCreate", "StoneCrush", "BunnyCrush", "SugarCrush", "MagicFinger", "BoosterShaker",
    "BoosterHand", "Buy", "Stamp", "SwapFailed", "TargetIsReached", "YouWin", "YouWinVoice", "YouWinFire", "YouLose",
    "YouLoseVoice", "TimeWarrning", "Shuffle", "ChipSong", "DailySpinBonus", "Combo1", "Combo2", "Combo3", "Combo4",
};

// A coarse fingerprint: loudness and zero crossings (brightness) per 20 ms.
std::vector<double> Fingerprint(const std::vector<float>& s, int rate) {
    // Each window adds two numbers, loudness at an even index and sign changes at the odd one
    // after it, so two prints can be compared index by index.
    std::vector<double> f;
    // 441 samples at 22050. The rate must be at least 50, since a step of 0 would keep the loop
    // below from advancing.
    size_t step = size_t(rate / 50);
    for (size_t i = 0; i < s.size(); i += step) {
        double e = 0, z = 0;
        for (size_t j = i; j < std::min(s.size(), i + step); ++j) {
            e += std::fabs(s[j]);
            // The j > i test keeps the comparison inside the window and keeps j - 1 from wrapping
            // below zero at the first sample.
            if (j > i && (s[j] >= 0) != (s[j - 1] >= 0)) z += 1;
        }
        // Divided by the full step even when the last window is cut short, so a brief tail weighs
        // less.
        f.push_back(e / double(step));
        f.push_back(z / double(step));
    }
    return f;
}

TEST(Synth, EveryGameSoundIsShortAudibleCleanAndRepeatable) {
    const int rate = 22050;
    for (const char* name : kGameSounds) {
        ASSERT_TRUE(IsSynthEffect(name)) << name;
        std::vector<float> s = SynthesizeEffect(name, 0, rate);
        ASSERT_FALSE(s.empty()) << name;
        float peak = 0;
        bool finite = true;
        // std::max keeps the old peak when handed a NaN, so a NaN would slip past the peak limits;
        // the finite flag catches it.
        for (float v : s) {
            peak = std::max(peak, std::fabs(v));
            finite = finite && std::isfinite(v);
        }
        EXPECT_TRUE(finite) << name;
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_LT(double(s.size()) / rate, 2.0) << name << " is too long for an effect";
        // Playback falls to silence after the last sample, so a value far from zero there would be
        // heard as a jump.
        EXPECT_LT(std::fabs(s.back()), 0.01f) << name << " ends with a click";
        // Compared float for float without tolerance: the same arguments must give identical
        // samples on a second call.
        EXPECT_TRUE(s == SynthesizeEffect(name, 0, rate)) << name;
    }
    EXPECT_TRUE(SynthesizeEffect("NoSuchSound", 0, rate).empty());
}

TEST(Synth, SoundsAreDistinctFromEachOther) {
    const int rate = 22050;
    std::vector<std::pair<std::string, std::vector<double>>> prints;
    for (const char* name : kGameSounds) prints.push_back({name, Fingerprint(SynthesizeEffect(name, 0, rate), rate)});
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b) {
            const auto& x = prints[a].second;
            const auto& y = prints[b].second;
            double diff = 0, total = 0;
            // The shorter print is padded with zeros, so a difference in length counts as a
            // difference in sound.
            for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
                double u = i < x.size() ? x[i] : 0, v = i < y.size() ? y[i] : 0;
                diff += std::fabs(u - v);
                total += u + v;
            }
            // No entry is negative, so the ratio runs from 0 for equal prints to 1 for prints that
            // share nothing. {0.3, 0.1} against {0.2, 0.1} gives 0.1 / 0.7, about 0.14, which is
            // too alike.
            EXPECT_GT(diff / total, 0.15) << prints[a].first << " sounds like " << prints[b].first;
        }
}

TEST(Synth, MusicTracksLoopSeamlessly) {
    const int rate = 22050;
    for (const std::string& t : SynthTrackList()) {
        std::vector<float> s = SynthesizeTrack(t, rate);
        // Tracks hold two interleaved channels, so eight seconds are 22050 * 2 * 8 = 352800
        // floats.
        ASSERT_GT(s.size(), size_t(rate) * 2 * 8) << t << " is shorter than eight seconds";
        ASSERT_EQ(s.size() % 2, 0u);
        // The wrap from the last frame to the first is no bigger a step than the music takes
        // elsewhere.
        double wrap = std::fabs(s[0] - s[s.size() - 2]), typical = 0;
        // Steps of two stay in one channel, the one that s[0] and s[size - 2] belong to. The limit
        // is the largest step found there, not an average.
        for (size_t i = 2; i < s.size(); i += 2) typical = std::max(typical, double(std::fabs(s[i] - s[i - 2])));
        EXPECT_LE(wrap, typical) << t;
    }
    EXPECT_TRUE(IsSynthTrack("Field"));
}

TEST(SdlAudio, PlayedEffectsReachTheDevice) {
    std::string file =
        (std::filesystem::temp_directory_path() / ("plumtide_audio_test_" + std::to_string(getpid()) + ".raw")).string();
    // SDL reads these variables while it opens the audio device, so they have to be set before
    // Open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::string error;
    {
        auto audio = SdlAudio::Open(&error);
        if (!audio) GTEST_SKIP() << "SDL's disk audio driver is not available: " << error;
        // The catalogue offers every synthesized effect with its takes.
        std::set<std::string> names;
        for (const auto& e : audio->Effects()) {
            names.insert(e.name);
            EXPECT_FALSE(e.clips.empty()) << e.name;
        }
        for (const char* n : kGameSounds) EXPECT_TRUE(names.count(n)) << n;
        audio->PlayEffect({"ChipCrush#0", 0}, 1.0f);
        audio->PlayEffect({"NoSuchClip", 0}, 1.0f);  // ignored
        EXPECT_EQ(audio->effectsPlayed(), 1);
        // The device takes its sound in the background; without the wait the block could end
        // before the effect has been written.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(file);
    size_t loud = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Two bytes, low one first: 0x10 0x27 becomes 0x2710 = 10000. The cast to uint8_t comes
        // first because a signed char of 0x80 or more would otherwise spread its sign over the
        // high byte.
        int16_t v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
        loud += std::abs(int(v)) > 2000;
    }
    EXPECT_GT(loud, 100u) << "the effect did not reach the output";
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
