// AudioAssistant: effects by name through the 0.1 s mix window, music with cross-fades, and
// the two switches kept in the settings store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/key_value_store.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/profile/kestrel_prefs.h"
#include "game/shell/audio_assistant.h"

using namespace Kestrel;
using namespace Kestrel::Engine;

namespace {
// Makes no sound: it offers a small fixed catalogue and writes down each call, so a test reads
// what the assistant asked for. Nothing here plays out or ends by itself.
class RecordingAudio : public AudioBackend {
public:
    std::vector<std::string> effects;
    std::vector<std::string> music;  // "play <clip>" / "stop"
    // Starts below zero, so a volume that was never set can be told from a real 0.
    float musicVolume = -1;
    std::vector<AudioCatalogEntry> Effects() const override {
        // ChipCrush has two clips, so either name may turn up in effects. Silent is a known name
        // with an empty clip list, which is a different case from an unknown name.
        return {{"ChipCrush", {{"ChipCrush#0", 0.2f}, {"ChipCrush#1", 0.2f}}}, {"Stamp", {{"Stamp#0", 0.3f}}}, {"Silent", {}}};
    }
    std::vector<AudioCatalogEntry> Tracks() const override {
        return {{"Field", {{"Field#0", 20}}}, {"Map", {{"Map#0", 20}}}};
    }
    void PlayEffect(const AudioClip& clip, float) override { effects.push_back(clip.name); }
    void PlayMusic(const AudioClip& clip, float volume) override {
        music.push_back("play " + clip.name);
        musicVolume = volume;
    }
    void SetMusicVolume(float v) override { musicVolume = v; }
    void StopMusic() override { music.push_back("stop"); }
};

class AudioAssistantTest : public ::testing::Test {
protected:
    // The mix buffer is static and outlives a test; without the clear, an effect played by the
    // previous test could still block the same name here. The empty store lets both switches start
    // from their defaults.
    void SetUp() override {
        KeyValueStore::SetMain(std::make_unique<KeyValueStore>());
        audio = std::make_shared<RecordingAudio>();
        Audio::SetBackend(audio);
        AudioAssistant::mixBuffer.clear();
        world = std::make_unique<World>();
    }
    // The world goes first, while the backend is still installed, so the assistant never outlives
    // the backend it plays through.
    void TearDown() override {
        world.reset();
        Audio::SetBackend(nullptr);
    }
    AudioAssistant* Make() { return world->CreateGameObject("AudioAssistant")->AddComponent<AudioAssistant>(); }
    void Seconds(float s) {
        // Rounds to whole frames of 1/60 s: 0.05 s gives int(3.5) = 3 ticks, 0.15 s gives 9.
        for (int i = 0, n = int(s * 60 + 0.5f); i < n; ++i) world->Tick(1.f / 60.f);
    }
    int Count(const std::string& clipPrefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, so this is a prefix test: "ChipCrush"
        // counts both ChipCrush#0 and ChipCrush#1.
        for (const auto& e : audio->effects) n += e.rfind(clipPrefix, 0) == 0;
        return n;
    }

    std::shared_ptr<RecordingAudio> audio;
    std::unique_ptr<World> world;
};

TEST_F(AudioAssistantTest, AnEffectPlaysOncePerMixWindowHoweverOftenItIsAsked) {
    AudioAssistant* a = Make();
    EXPECT_EQ(AudioAssistant::main, a);
    // No tick runs between these calls, so all twenty fall at the same moment and only the first
    // gets through. Stamp still plays right after, because the window is kept per name.
    for (int i = 0; i < 20; ++i) AudioAssistant::Shot("ChipCrush");  // twenty chips crushed in one frame
    AudioAssistant::Shot("Stamp");
    EXPECT_EQ(Count("ChipCrush"), 1);
    EXPECT_EQ(Count("Stamp"), 1);
    Seconds(0.05f);
    AudioAssistant::Shot("ChipCrush");
    EXPECT_EQ(Count("ChipCrush"), 1);  // still the same window
    // Six more frames bring the time since the first play to 0.15 s, past the 0.1 s window.
    Seconds(0.1f);
    AudioAssistant::Shot("ChipCrush");
    EXPECT_EQ(Count("ChipCrush"), 2);
    // Unknown names and sounds without clips play nothing.
    AudioAssistant::Shot("NoSuchSound");
    AudioAssistant::Shot("Silent");
    // Two ChipCrush and one Stamp; the last two requests added nothing.
    EXPECT_EQ(audio->effects.size(), 3u);
}

TEST_F(AudioAssistantTest, TheWindowRunsOnRealTimeWhileTheGameIsFrozen) {
    Make();
    AudioAssistant::Shot("ChipCrush");
    // The time scale is static, so it is kept here and put back below; a 0 left behind would
    // freeze the game time of later tests.
    float scale = Time::timeScale;
    Time::timeScale = 0;
    // Twelve frames, twice the window. If the window were measured in scaled time, no time would
    // have passed and the second request would be refused.
    Seconds(0.2f);
    AudioAssistant::Shot("ChipCrush");
    Time::timeScale = scale;
    EXPECT_EQ(Count("ChipCrush"), 2);
}

TEST_F(AudioAssistantTest, SwitchesAreStoredAndReadBack) {
    AudioAssistant* a = Make();
    EXPECT_TRUE(a->isSfxOn);
    EXPECT_TRUE(a->isMusicOn);
    a->SetSfxOn(false);
    // The switch reaches the store within the call, as the text "False".
    EXPECT_EQ(KestrelPrefs::GetString("set_SFX"), "False");
    AudioAssistant::Shot("Stamp");
    EXPECT_TRUE(audio->effects.empty());
    a->SetMusicOn(false);
    EXPECT_EQ(KestrelPrefs::GetString("set_Music"), "False");
    // A new run starts with the stored switches.
    world = std::make_unique<World>();
    // The old assistant went with its world while the store stayed, so the new one can know the
    // switches only from the store.
    AudioAssistant* b = Make();
    EXPECT_FALSE(b->isSfxOn);
    EXPECT_FALSE(b->isMusicOn);
    b->PlayMusic("Field");
    EXPECT_EQ(b->currentTrack, "Field");
    EXPECT_TRUE(audio->music.empty());  // music off: the track is only remembered
}

TEST_F(AudioAssistantTest, MusicFadesInAndCrossFadesToTheNextTrack) {
    AudioAssistant* a = Make();
    a->PlayMusic("Field");
    // The clip starts inside PlayMusic itself, before any tick, at a volume close to silence.
    ASSERT_EQ(audio->music, (std::vector<std::string>{"play Field#0"}));
    EXPECT_LT(audio->musicVolume, 0.05f);
    // Nine frames in, the fade is still under way, so the volume is checked as a range. After 0.45
    // s in all it has reached its ceiling.
    Seconds(0.15f);
    EXPECT_GT(audio->musicVolume, 0.2f);
    EXPECT_LT(audio->musicVolume, 0.5f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(audio->musicVolume, 0.7f);  // music_volume_max

    a->PlayMusic("Map");
    // The two tracks never overlap: the old one fades out first and the new clip is started only
    // then. After 0.15 s the sole backend call is still the first play; after 0.35 s "play Map#0"
    // has followed.
    Seconds(0.15f);
    EXPECT_EQ(audio->music.size(), 1u);  // the old track is fading out
    EXPECT_LT(audio->musicVolume, 0.5f);
    Seconds(0.2f);
    EXPECT_EQ(audio->music.back(), "play Map#0");
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(audio->musicVolume, 0.7f);
    EXPECT_EQ(a->currentTrack, "Map");

    // Asking for the track that plays keeps it going (no restart).
    size_t calls = audio->music.size();
    a->PlayMusic("Map");
    Seconds(0.5f);
    // A stop or a second play would add an entry, and a needless fade would show in the volume.
    EXPECT_EQ(audio->music.size(), calls);
    EXPECT_FLOAT_EQ(audio->musicVolume, 0.7f);

    // A track that does not exist fades the music out and stops it.
    a->PlayMusic("NoSuchTrack");
    Seconds(0.5f);
    EXPECT_EQ(audio->music.back(), "stop");
}

TEST_F(AudioAssistantTest, SwitchingMusicOffAndOnResumesTheCurrentTrack) {
    AudioAssistant* a = Make();
    a->PlayMusic("Map");
    Seconds(0.5f);
    a->SetMusicOn(false);
    // Checked without a tick: switching off stops the music at once, with no fade.
    EXPECT_EQ(audio->music.back(), "stop");
    EXPECT_FALSE(a->music.isPlaying());
    a->SetMusicOn(true);
    Seconds(0.5f);
    EXPECT_EQ(audio->music.back(), "play Map#0");
    EXPECT_TRUE(a->music.isPlaying());
    EXPECT_FLOAT_EQ(audio->musicVolume, 0.7f);

    // A page shown while the music is off names the track that comes back.
    a->SetMusicOn(false);
    // With music off this changes only the remembered track, so the last backend call stays "stop"
    // and switching on brings Field, not Map.
    a->PlayMusic("Field");
    Seconds(0.5f);
    EXPECT_EQ(audio->music.back(), "stop");
    a->SetMusicOn(true);
    Seconds(0.5f);
    EXPECT_EQ(audio->music.back(), "play Field#0");
    EXPECT_EQ(KestrelPrefs::GetString("set_Music"), "True");
}

}  // namespace
