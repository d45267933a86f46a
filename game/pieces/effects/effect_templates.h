#pragma once
// Templates of the board effects: the bursts bombs and mixes leave ("HLineEffect",
// "VLineEffect", "RLineEffect", "CrossMixEffect", "RVHLineMixEffect", "RRLineMixEffect",
// "PuzzleEffect"), the "Lightning" bolt and the "FieldBombs" shower.
namespace Kestrel {

namespace Engine {
class ContentAssistant;
}

void RegisterEffectTemplates(Engine::ContentAssistant& content);

}  // namespace Kestrel
