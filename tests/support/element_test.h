/*
 * Gives element tests a board whose sound effects end up in a list of names. SetUp installs the
 * recorder as the audio backend, then builds the board and adds an AudioAssistant to its world; a
 * test runs frames and asks Played() how often an effect was heard. Two free helpers tell whether
 * a skeleton is drawn and which animation it is playing.
 */
#pragma once
// A board fixture with the element notation, and the sounds the elements play recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/key_value_store.h"
#include "engine/object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "game/board/slot.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"
#include "tests/support/board_fixture.h"
#include "tests/support/element_markers.h"

namespace ElementTests {

class RecordingAudio : public Kestrel::Engine::AudioBackend {
public:
    std::vector<std::string> played;
    // Each effect has one clip of the same name, so the clip name that PlayEffect stores is also
    // the name to pass to Played().
    std::vector<Kestrel::Engine::AudioCatalogEntry> Effects() const override {
        std::vector<Kestrel::Engine::AudioCatalogEntry> out;
        for (const char* name : {"BlockCrush", "BagCrush", "ChocolateCrush", "CandleCrush", "KeyBoxCrush", "ThornMove",
                                 "WeedCrush", "WeedCreate", "JellyCrush", "GlassCrush", "GlassCreate", "StoneCrush",
                                 "BunnyCrush", "SugarCreate", "SugarCrush", "ChipCrush", "ChipCrushVoice"})
            out.push_back({name, {{name, 0.1f}}});
        return out;
    }
    void PlayEffect(const Kestrel::Engine::AudioClip& clip, float) override { played.push_back(clip.name); }
};

class ElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kestrel::Testing::UseElementMarkers();
        Kestrel::Engine::KeyValueStore::SetMain(std::make_unique<Kestrel::Engine::KeyValueStore>());
        audio = std::make_shared<RecordingAudio>();
        Kestrel::Engine::Audio::SetBackend(audio);
        // The mix buffer is static and outlives a test, so what one test leaves in it would reach
        // the next.
        Kestrel::AudioAssistant::mixBuffer.clear();
        f = std::make_unique<Kestrel::Testing::BoardFixture>();
        f->world.CreateGameObject("AudioAssistant")->AddComponent<Kestrel::AudioAssistant>();
    }
    void TearDown() override {
        // The board goes first, so its objects are destroyed while the recorder is still
        // installed.
        f.reset();
        Kestrel::Engine::Audio::SetBackend(nullptr);
    }

    Kestrel::SessionAssistant& session() { return *f->scene.Get<Kestrel::SessionAssistant>(); }
    // The next cascade step: elements hit in the last one may be hit again.
    void NextEvent() { session().EventCounter(); }
    int Played(const std::string& sound) const {
        return static_cast<int>(std::count(audio->played.begin(), audio->played.end(), sound));
    }
    std::string Ascii() const { return f->BoardAscii(); }
    static std::string Picture(std::string_view text) { return Kestrel::Testing::BoardFixture::Normalize(text); }

    // Runs frames until `gone` no longer resolves (at most `seconds`); true once it is gone.
    template <class T>
    bool RunUntilGone(const Kestrel::Engine::Ref<T>& gone, float seconds = 3) {
        // A second counts as 60 frames, so the default of 3 allows 180. The reference is tested
        // before each frame, so an object already gone costs none.
        for (int i = 0; i < static_cast<int>(seconds * 60) && gone; ++i) f->RunFrames(1);
        return !gone;
    }

    std::shared_ptr<RecordingAudio> audio;
    std::unique_ptr<Kestrel::Testing::BoardFixture> f;
};

// A null skeleton, or one without a MeshRenderer, counts as not drawn.
inline bool Drawn(const Kestrel::Engine::SkeletonAnimation* s) {
    const auto* r = s ? s->GetComponent<Kestrel::Engine::MeshRenderer>() : nullptr;
    return r && r->visible;
}

// Looks at track 0 only; a null skeleton, an empty track or a completed entry gives an empty
// string.
inline std::string Playing(const Kestrel::Engine::SkeletonAnimation* s) {
    auto e = s ? s->GetCurrent(0) : nullptr;
    return e && !e->complete ? e->animation : "";
}

}  // namespace ElementTests
