/*
 * Carries out a component's enabling and disabling and owns the routines it starts. Switching
 * updates the world's running lists first and then delivers OnEnable or OnDisable, with
 * enableCalled_ keeping the two strictly paired. Routines are held in routines_ until they are
 * killed or compacted away, and the world is told which components own some.
 */
#include "engine/component.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace Kestrel::Engine {

Component::~Component() { KillRoutines(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject && gameObject->world) gameObject->world->RefreshRunning(this);
    // An object that is inactive or not yet awoken gets no callback here; GameObject delivers
    // OnEnable when it activates.
    if (!gameObject || !gameObject->activeInHierarchy() || !awoken_) return;
    if (value && !enableCalled_) {
        enableCalled_ = true;
        OnEnable();
        if (gameObject->world) gameObject->world->QueueStart(this);
    } else if (!value && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject && gameObject->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject || !gameObject->activeInHierarchy() || gameObject->tearingDown_) {
        Log::Warning("routine not started: object '" + (gameObject ? gameObject->name : std::string("?")) +
                     "' is inactive");
        return RoutineHandle(detail::MakeRoot(this, Routine{}));
    }
    auto core = detail::MakeRoot(this, std::move(routine));
    if (gameObject->world) gameObject->world->RegisterRoutineOwner(this);
    // Listed before the first step runs, so a routine that stops all routines of its component
    // during that step is itself found.
    routines_.push_back(core);
    detail::RunFirst(*core);
    return RoutineHandle(std::move(core));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (handle.core() && handle.core()->owner == this) handle.core()->Kill();
}

void Component::StopAllCoroutines() { KillRoutines(); }

void Component::SetUpdateSleeping(bool asleep) {
    World* w = gameObject ? gameObject->world : nullptr;
    // An index of -1, meaning not in the update list, fails the bounds test; the identity test
    // rejects a slot held by another component.
    if (!w || updaterIndex_ >= w->updaters_.size() || w->updaters_[updaterIndex_] != this) return;
    uint8_t& flags = w->updaterSkip_[updaterIndex_];
    flags = asleep ? (flags | World::kAsleep) : (flags & ~World::kAsleep);
}

size_t Component::RunningRoutineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& c) { return !c->finished; }));
}

void Component::KillRoutines() {
    if (routines_.empty()) return;
    // The list is emptied before any Kill, so code reached from a dying routine cannot change the
    // vector being walked.
    auto cores = std::move(routines_);
    routines_.clear();
    for (auto& core : cores) core->Kill();
}

void Component::CompactRoutines() {
    std::erase_if(routines_, [](const auto& c) { return c->finished; });
}

}  // namespace Kestrel::Engine
