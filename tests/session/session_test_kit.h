#pragma once
// What the session tests share: stand-in special pieces that record what the session sends them,
// a sound backend that records the effects played, and small helpers over the board fixture.
//
// Piece markers (after a colour letter): A "TestA", Z "TestB" — special pieces for mix rows of
// a test's own; N "TestPlain" — a matchable piece that breaks bombs (a match with it makes no
// special piece).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/key_value_store.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/ichip_logic.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"
#include "tests/support/board_fixture.h"
#include "tests/support/bomb_markers.h"
#include "tests/support/element_markers.h"

namespace SessionTests {

using Kestrel::Chip;
using Kestrel::Engine::GameObject;
using Kestrel::Engine::World;

class RecordingPiece : public Kestrel::IChipLogic {
public:
    std::string type;
    bool bombBreaker = true;
    std::vector<std::pair<std::string, Kestrel::Engine::Ref<Chip>>> messages;

    Kestrel::Engine::Routine Destroying() override { co_return; }
    std::string GetChipType() override { return type; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override {
        stack.push_back(chip());
        return stack;
    }
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return bombBreaker; }
    int GetPotencial() override { return 1; }
    bool SendMessage(std::string_view message, Chip* partner) override {
        messages.emplace_back(std::string(message), partner);
        return true;
    }
};

inline void RegisterRecordingPiece(Kestrel::Testing::BoardFixture& f, const std::string& type, bool bombBreaker) {
    f.scene.Get<Kestrel::SessionAssistant>()->chipInfos.push_back({type, type, true, ""});
    for (size_t i = 0; i < Chip::chipTypes.size(); ++i) {
        const std::string name = type + std::string(Chip::chipTypes[i]);
        const int id = static_cast<int>(i);
        f.scene.Get<Kestrel::Engine::ContentAssistant>()->Register(name, [name, type, id, bombBreaker](World& world) {
            GameObject* go = world.CreateGameObject(name);
            go->SetActive(false);
            go->AddComponent<Kestrel::Engine::SkeletonAnimation>()->skeletonName = "SimpleChipRed";
            go->AddComponent<Kestrel::Engine::MeshRenderer>();
            go->AddComponent<Chip>()->id = id;
            auto* piece = go->AddComponent<RecordingPiece>();
            piece->type = type;
            piece->bombBreaker = bombBreaker;
            go->SetActive(true);
            return go;
        });
    }
}

// The fixture with the bomb, element and test-piece notations.
inline void UseTestPieces(Kestrel::Testing::BoardFixture& f) {
    Kestrel::Testing::UseBombMarkers();
    Kestrel::Testing::UseElementMarkers();
    RegisterRecordingPiece(f, "TestA", true);
    RegisterRecordingPiece(f, "TestB", true);
    RegisterRecordingPiece(f, "TestPlain", false);
    static bool markers = false;
    if (markers) return;
    markers = true;
    Kestrel::Testing::BoardFixture::AddPieceMarker('A', "TestA", "TestA", true);
    Kestrel::Testing::BoardFixture::AddPieceMarker('Z', "TestB", "TestB", true);
    Kestrel::Testing::BoardFixture::AddPieceMarker('N', "TestPlain", "TestPlain", true);
}

// Effects the game plays, by name, while it is installed.
class RecordingAudio : public Kestrel::Engine::AudioBackend {
public:
    std::vector<std::string> played;
    std::vector<Kestrel::Engine::AudioCatalogEntry> Effects() const override {
        std::vector<Kestrel::Engine::AudioCatalogEntry> out;
        for (const char* n : {"SwapFailed", "Shuffle", "TargetIsReached", "YouWinVoice", "ChipSong", "ChipCrush"})
            out.push_back({n, {{n, 0.2f}}});
        return out;
    }
    void PlayEffect(const Kestrel::Engine::AudioClip& clip, float) override { played.push_back(clip.name); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& p : played) n += p == name;
        return n;
    }
};

// Installs the recorder and an AudioAssistant that plays through it, for the fixture's world;
// the silent backend comes back when it goes.
struct SoundLog {
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    explicit SoundLog(Kestrel::Testing::BoardFixture& f) {
        // The sound settings are read from the store: an empty one in memory.
        Kestrel::Engine::KeyValueStore::SetMain(std::make_unique<Kestrel::Engine::KeyValueStore>());
        Kestrel::Engine::Audio::SetBackend(audio);
        f.world.CreateGameObject("AudioAssistant")->AddComponent<Kestrel::AudioAssistant>();
    }
    ~SoundLog() { Kestrel::Engine::Audio::SetBackend(nullptr); }
    int Count(const std::string& name) const { return audio->Count(name); }
};

}  // namespace SessionTests
