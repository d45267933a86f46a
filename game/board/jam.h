#pragma once
// Jam painted on a cell. Its type is the template it is made from: "Jam A" is the player's jam
// (the jam goal counts it), "Jam B" the duel opponent's. Jam lies under everything and is only
// ever replaced by the other type.
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/skeleton_animation.h"

namespace Kestrel {

class Slot;

class Jam : public Engine::Component {
public:
    std::string type;
    Engine::Ref<Engine::SkeletonAnimation> anim;

    // Paints `jamType` on the cell. Nothing for no cell, no type, or a cell whose blocker can
    // never be removed (candle, key box, thorn); jam of the same type stays, jam of the other type
    // is replaced.
    static void JamIt(Slot* slot, const std::string& jamType);
    // A new jam object of `type` on the cell, which becomes the cell's jam; none when the type
    // has no template.
    static Jam* AddNew(Slot* slot, const std::string& type);
    // The cell's jam type; "" for no cell or no jam.
    static std::string GetType(const Slot* slot);

    void SetSkin(std::string_view skinName);

    void Awake() override;
};

}  // namespace Kestrel
