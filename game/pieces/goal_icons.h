#pragma once
// Where collected pieces fly: the goal list of the in-level display, which installs itself here.
// Without it (no display shown) a collected piece has nowhere to fly and is counted where it is.
#include <memory>
#include <string_view>

#include "engine/math.h"

namespace Kestrel {

namespace Engine {
class Transform;
class Tween;
}  // namespace Engine

class IGoalIcons {
public:
    virtual ~IGoalIcons() = default;
    // The landing place of the goal entry for `name` (a colour name, "Boss", "Stone", "BunnyChip",
    // the sugar drop's name, "Lollipop"), or none.
    virtual Engine::Transform* GetTargetItem(std::string_view name) = 0;
    // Where a landing place is in the board's world.
    virtual Engine::Vector3 TargetPosition(const Engine::Transform* item) = 0;
    // Carries a collected piece to a landing place; wait on the tween's WaitForCompletion.
    virtual std::shared_ptr<Engine::Tween> FlyTo(Engine::Transform* piece, const Engine::Transform* item) = 0;
};

class GoalIcons {
public:
    static void Install(IGoalIcons* icons) { current_ = icons; }
    static void Uninstall(IGoalIcons* icons) {
        if (current_ == icons) current_ = nullptr;
    }
    static Engine::Transform* GetTargetItem(std::string_view name) { return current_ ? current_->GetTargetItem(name) : nullptr; }
    static Engine::Vector3 TargetPosition(const Engine::Transform* item) {
        return current_ ? current_->TargetPosition(item) : Engine::Vector3{};
    }
    static std::shared_ptr<Engine::Tween> FlyTo(Engine::Transform* piece, const Engine::Transform* item) {
        return current_ ? current_->FlyTo(piece, item) : nullptr;
    }

private:
    static inline IGoalIcons* current_ = nullptr;
};

}  // namespace Kestrel
