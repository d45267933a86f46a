#pragma once
// Templates of the board elements: the blockers ("Block", "Bag", "Chocolate", "Candle", "KeyBox",
// "Thorn", "Weed"), the cell layers ("Biscuit", "Glass", "Jam A", "Jam B") and the lollipop a key
// box releases. Each is drawn by a skeleton named after its template; level and thickness
// variants are skins "1" to "5".
namespace Kestrel {

namespace Engine {
class ContentAssistant;
}

// `slotOffset` is the distance between neighbouring cells.
void RegisterElementTemplates(Engine::ContentAssistant& content, float slotOffset);

}  // namespace Kestrel
