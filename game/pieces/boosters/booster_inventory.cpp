#include "game/pieces/boosters/booster_inventory.h"

#include "game/profile/profile_assistant.h"
#include "game/profile/item_counter.h"

namespace Kestrel::BoosterInventory {

UserProfile* Profile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }

int Count(std::string_view item) {
    const UserProfile* profile = Profile();
    return profile ? profile->Count(item) : 0;
}

bool Owns(std::string_view item) { return Count(item) > 0; }

bool Spend(std::string_view item) {
    UserProfile* profile = Profile();
    // A count at 0 (or below, from a damaged record) is not spent further.
    if (!profile || profile->Count(item) <= 0) return false;
    (*profile)[item] -= 1;
    ItemCounter::RefreshAll();
    // Written at once: a booster spent must stay spent if the game is closed right after.
    ProfileAssistant::main->SaveUserInventory();
    return true;
}

}  // namespace Kestrel::BoosterInventory
