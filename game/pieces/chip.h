#pragma once
// The piece on the board: what all kinds share. The cell it sits in, its colour, its busy /
// destroying / dropping state, its fall towards its cell, the animation bookkeeping, the destroy
// protocol with goal counting, and the questions matching and targeting ask.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/rendering.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/utils/side.h"
#include "game/pieces/ichip_logic.h"

namespace Kestrel {

class Chip;
class IChipLogic;
class Slot;

// A static list of chips that is only read from outside; Chip keeps it through its setters.
class ChipList {
public:
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    Chip* operator[](size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool Contains(const Chip* c) const;

private:
    friend class Chip;
    std::vector<Chip*> items_;
};

// Clip name -> playing. A piece knows a handful of clips, so a flat list beats a tree here: a
// piece is made every time a generator fills a cell.
class ClipFlags {
public:
    bool* Find(std::string_view name);
    const bool* Find(std::string_view name) const;
    bool& operator[](std::string_view name);
    size_t size() const { return items_.size(); }

private:
    std::vector<std::pair<std::string, bool>> items_;
};

class Chip : public Engine::Component {
public:
    // ---- program-wide state ---------------------------------------------------------------------
    static inline ChipList busyList;         // chips whose `busy` is set: the board is moving
    static inline ChipList gravityBlockers;  // chips whose `gravity` is cleared: generators wait
    static constexpr int32_t universalColorId = 10;
    static constexpr int32_t uncoloredId = -1;
    static constexpr std::array<Engine::Color, 6> colors = {
        Engine::Color{0.75f, 0.3f, 0.3f, 1}, Engine::Color{0.75f, 0.5f, 0.3f, 1}, Engine::Color{0.75f, 0.75f, 0.3f, 1},
        Engine::Color{0.3f, 0.75f, 0.3f, 1}, Engine::Color{0.3f, 0.5f, 0.75f, 1}, Engine::Color{0.75f, 0.3f, 0.75f, 1}};
    static constexpr std::array<std::string_view, 6> chipTypes = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple"};

    static constexpr std::string_view ani_drop = "drop";
    static constexpr std::string_view ani_hint = "hint";
    static constexpr std::string_view ani_basic = "basic";
    static constexpr std::string_view ani_basic2 = "basic2";
    static constexpr std::string_view ani_death = "death";
    static constexpr std::string_view ani_collect = "collect";
    static constexpr std::string_view ani_wing = "wing_jump";
    static constexpr std::string_view ani_hit = "hit";
    static constexpr std::string_view ani_produce = "produce";

    struct Clip {
        std::string name;
        Engine::AnimationClipData clip;
    };

    // ---- instance state ---------------------------------------------------------------------------
    // Kept by Slot::SetChip (and cleared by ParentRemove); nothing else writes it.
    Engine::Ref<Slot> slot;
    std::string chipType = "None";
    int32_t id = 0;
    int32_t powerId = 0;
    bool move = false;
    bool destroyable = true;
    int32_t movementID = 0;
    float velocity = 0;
    std::string jamType;
    bool destroying = false;
    bool dropping = false;
    Engine::Vector3 lastPosition;  // world position before the last step that ended in a hand-on
    Engine::Vector3 zVector;
    Engine::Ref<IChipLogic> logic;
    std::function<void()> onPress = [] {};
    std::function<void()> onUnpress = [] {};
    std::vector<Clip> clips_serialized;
    Engine::Ref<Engine::SkeletonAnimation> anim;
    Engine::Ref<Engine::MeshRenderer> meshrend;
    ClipFlags clips_isplaying;
    std::string current_clip;

    bool busy() const { return busy_; }
    void SetBusy(bool value);
    bool gravity() const { return gravity_; }
    void SetGravity(bool value);

    // ---- classification ---------------------------------------------------------------------------
    bool IsMatcheble() const;
    bool IsUncolored() const { return id == uncoloredId; }
    bool IsUniversalColor() const { return id == universalColorId; }
    bool IsColored() const { return id >= 0 && id <= 5; }
    bool IsStone() const { return chipType == "Stone"; }
    bool IsBunny() const { return chipType == "BunnyChip"; }
    bool IsBombable() const;
    bool IsBossColor() const;
    IChipLogic* GetLogic() const { return logic.get(); }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack);
    int GetPotencial(int /*i*/) const;
    // The value of destroying this chip, for rating moves and choosing targets.
    int GetPotencial();

    // ---- actions ------------------------------------------------------------------------------------
    void DestroyChip();
    // Shrinks the chip away uncounted: no kind routine, no goal, no jam.
    void HideChip(bool collection = false);
    Engine::RoutineHandle Minimize();
    void ParentRemove();
    void SetScore(float s);
    void Flashing(int32_t eventCount);
    void Reset();
    void OnDrop() { Play(ani_drop); }
    void Play(std::string_view clip_name, bool loop = false);
    void Stop();
    void SetSkin(std::string_view skinName);
    bool IsPlaying(std::string_view clip_name) const;
    bool IsPlaying() const;
    void SetSortingLayer(std::string_view layer, int order);

    ~Chip() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool busy_ = false;
    bool gravity_ = true;
    size_t busyIndex_ = 0;
    size_t gravityIndex_ = 0;

    Engine::Routine Falling();
    Engine::Routine DestroyRoutine();
    Engine::Routine HideRoutine();
    Engine::Routine MinimizeRoutine();
    Engine::Routine FlashingRoutine(int32_t eventCount);
    Engine::Routine PlayTracking(std::string clip_name, bool loop);
    void CountGoals();
};

}  // namespace Kestrel
