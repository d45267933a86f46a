#pragma once
// The painted locations of the level map and the map's art, as content/config/map.json gives
// them. Positions are in world units local to a location: x = 0 at its horizontal centre, y = 0 at
// its bottom, where its previous connector lies.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace Kestrel {

struct MapLocationLayout {
    struct Tile {
        std::string sprite;
        Engine::Rect rect;  // x, y of the bottom-left corner, width, height
    };
    struct Decoration {
        std::string sprite;
        Engine::Vector2 at, size;
    };
    std::string name;
    Engine::Vector2 size;
    std::vector<Tile> tiles;
    Engine::Vector2 previousConnector, nextConnector;
    std::vector<Engine::Vector2> locators;  // one per level button, bottom first
    std::string background;                 // the board background the location applies
    std::optional<Engine::Vector2> gateway;
    std::vector<Decoration> decorations;
    std::optional<Engine::Rect> comingSoonText;
};

struct MapLayout {
    float pixelsPerUnit = 100;
    std::vector<std::string> baseLocations;
    std::string startLocation, prevLocation, nextLocation, championLocation, comingsoonLocation;
    std::map<std::string, MapLocationLayout, std::less<>> locations;
    int cloudCount = 0;
    std::vector<std::string> cloudSprites;
    struct Button {
        std::string plain, locked, current, starOn, starOff, lock, hard;
        Engine::Vector2 size{0.9f, 0.9f};
    } button;
    struct Icons {
        std::string me, friendFrame, silhouette, treasure, cover;
    } icons;

    const MapLocationLayout* Find(std::string_view name) const;

    // False, with the reason, for a text that is not a complete layout (every named location
    // defined, connectors and locators given).
    static bool Read(std::string_view text, MapLayout& out, std::string* error);
};

}  // namespace Kestrel
