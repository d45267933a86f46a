/*
 * Maps sorting layer names to their place in the draw order and keeps the list of enabled
 * renderers. Each renderer stores its own index in that list, with -1 for not listed, so a
 * repeated enable or disable does nothing and removal needs no search.
 */
#include "engine/rendering.h"

#include <algorithm>

namespace Kestrel::Engine {

const std::vector<std::string>& SortingLayer::Layers() {
    static const std::vector<std::string> layers = {"Background", "Default", "Slots", "Chips", "SlotFront",
                                                    "Foreground", "Effects", "Tutorial", "UI"};
    return layers;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    const auto& layers = Layers();
    auto it = std::find(layers.begin(), layers.end(), name);
    if (it == layers.end()) it = std::find(layers.begin(), layers.end(), "Default");
    return static_cast<int>(it - layers.begin());
}

void Renderer::OnEnable() {
    if (allIndex_ != static_cast<size_t>(-1)) return;
    allIndex_ = all_.size();
    all_.push_back(this);
}

void Renderer::OnDisable() {
    if (allIndex_ == static_cast<size_t>(-1)) return;
    // Order of the list is creation order where it matters (equal layer and order), so keep it.
    all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(allIndex_));
    // Later renderers moved down one place: after erasing index 2 of 5, the old 3 and 4 become 2
    // and 3.
    for (size_t i = allIndex_; i < all_.size(); ++i) all_[i]->allIndex_ = i;
    allIndex_ = static_cast<size_t>(-1);
}

}  // namespace Kestrel::Engine
