#pragma once
// The boosters' side of the inventory: how many of an item the player holds, and spending one.
#include <string_view>

namespace Kestrel {

class UserProfile;

namespace BoosterInventory {

// The live profile, or none before it is loaded.
UserProfile* Profile();
// The player's count of the item (0 without a profile); reading it adds no item.
int Count(std::string_view item);
bool Owns(std::string_view item);
// Takes one item, refreshes the counters on screen and saves the inventory. False, with nothing
// changed, when the player holds none.
bool Spend(std::string_view item);

}  // namespace BoosterInventory
}  // namespace Kestrel
