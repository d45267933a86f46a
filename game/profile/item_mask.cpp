/*
 * Shows or hides an object's children by comparing an item's count in the live profile with a set
 * value. Refresh does the work: it runs on Start, on enabling, when ItemCounter::refresh is raised
 * after Start, and when ShowItemOn changes the item.
 */
#include "game/profile/item_mask.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/profile/profile_assistant.h"

namespace Kestrel {

bool ItemMask::Compare(int64_t n, ComparisonOperator op, int64_t v) {
    switch (op) {
        case ComparisonOperator::Less: return n < v;
        case ComparisonOperator::Greater: return n > v;
        case ComparisonOperator::Equal: return n == v;
        case ComparisonOperator::EqualLess: return n <= v;
        case ComparisonOperator::EqualGreater: return n >= v;
        case ComparisonOperator::NotEqual: return n != v;
    }
    return false;
}

void ItemMask::Start() {
    Refresh();
    Engine::Ref<ItemMask> self(this);
    token_ = ItemCounter::refresh.AddListener([self] {
        if (self) self->Refresh();
    });
}

void ItemMask::OnEnable() { Refresh(); }

void ItemMask::OnDestroy() {
    // token_ is still 0 when Start never ran, and then there is nothing to remove.
    if (token_) ItemCounter::refresh.RemoveListener(token_);
}

void ItemMask::Refresh() {
    const UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
    // Without a profile the count is 0, so Less with value 1 shows the children and Greater with
    // value 0 hides them.
    const int64_t n = profile ? profile->Count(itemID) : 0;
    const bool show = Compare(n, mustBe, value);
    for (Engine::Transform* child : transform->children()) child->gameObject->SetActive(show);
}

void ShowItemOn(Engine::GameObject& go, const std::string& itemID) {
    for (ItemCounter* counter : go.GetComponentsInChildren<ItemCounter>(true)) {
        // The item is set before Refresh, which looks the count up under it.
        counter->itemID = itemID;
        counter->Refresh();
    }
    for (ItemMask* mask : go.GetComponentsInChildren<ItemMask>(true)) {
        mask->itemID = itemID;
        mask->Refresh();
    }
}

}  // namespace Kestrel
