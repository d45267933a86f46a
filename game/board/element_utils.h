#pragma once
// What the board's blockers and layers share: the once-per-event rule, playing a clip once and
// waiting for it, and taking a blocker off its cell.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"

namespace Kestrel {

namespace Engine {
class MeshRenderer;
}  // namespace Engine
class IBlock;
class Slot;

namespace Elements {

// The session's event counter (0 without a session).
int32_t CurrentEventCount();
// One cascade step hits an element at most once: a hit is taken when the event counter has
// moved on since `eventCountBorn` (the element's birth or last taken hit) or when `force` is set.
// A taken hit records the counter.
bool AcceptHit(int32_t& eventCountBorn, bool force);

// Starts `clip` once on track 0; none when there is no skeleton or it lacks the clip.
std::shared_ptr<Engine::TrackEntry> PlayOnce(Engine::SkeletonAnimation* anim, std::string_view clip);
// Loops `clip` on track 0 when the skeleton has it.
void PlayLoop(Engine::SkeletonAnimation* anim, std::string_view clip);
// Ends when `entry` has played to its end, was replaced on its track, or its skeleton is gone;
// at once for none.
Engine::Routine WaitForClip(Engine::Ref<Engine::SkeletonAnimation> anim, std::shared_ptr<Engine::TrackEntry> entry);

// The blocker leaves its cell: the cell's link is cleared (if it still names this blocker) and
// the generators' shadow map is rebuilt, since the cell now lets pieces through.
void ClearBlock(Slot* cell, const IBlock* block);

// Puts `renderer` (if any) on sorting layer `layer` at `order`.
void SetLayer(Engine::MeshRenderer* renderer, std::string layer, int order);

// Adds `s` score units to the session's score (nothing without a cell).
void AddScore(Slot* cell, float s);

float JamScale();

}  // namespace Elements
}  // namespace Kestrel
