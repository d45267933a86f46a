/*
 * Wires the shop into the scene: each controller is added, its table is loaded into it, and at the
 * end the page behaviours and button actions are registered by name. The actions and the name
 * lookup find their controllers through the static main at the time they run, so they do nothing,
 * or give an empty name, when it is null.
 */
#include "game/pieces/boosters/selected_booster_icon.h"
#include "game/shop/install.h"

#include "engine/scene_context.h"
#include "game/session/session_assistant.h"
#include "game/shell/ui_elements.h"
#include "game/shop/ads_assistant_s.h"
#include "game/shop/house_ad_screen.h"
#include "game/shop/shop_views.h"
#include "game/shop/store_assistant.h"

namespace Kestrel {
namespace {
void RegisterActions() {
    using UIElements::RegisterAction;
    // Passes the same base that ExtraMoves computes its price label from. Without a session or a
    // store the press has no effect.
    RegisterAction("AddExtraMoves", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main; s && StoreAssistant::main) s->AddExtraMoves(StoreAssistant::main->extraMovesBaseSeed);
    });
    RegisterAction("AddExtraVideoMoves", [](const std::string&) {
        if (SessionAssistant* s = SessionAssistant::main) s->AddExtraVideoMoves();
    });
    RegisterAction("CloseHouseAd", [](const std::string&) {
        if (HouseAdScreen* screen = HouseAdScreen::main) screen->RequestClose();
    });
}
}  // namespace

void InstallShop(Engine::SceneContext& scene) {
    StoreAssistant* store = scene.AddController<StoreAssistant>("StoreAssistant");
    // The booster icon gets item names through this function instead of asking the store itself.
    // An unknown id gives an empty name.
    SelectedBoosterIcon::storeName = [](std::string_view id) {
        const StoreAssistant* s = StoreAssistant::main;
        const StoreAssistant::ItemInfo* item = s ? s->GetItemByID(id) : nullptr;
        return item ? item->name : std::string();
    };
    // The callback holds the controller's bare pointer, so the controller must live until its
    // table has been read.
    scene.LoadTable("config/shop.json", true,
                    [store](const std::string& text, std::string* error) { return store->LoadTable(text, error); });
    AdsAssistantS* ads = scene.AddController<AdsAssistantS>("AdsAssistantS");
    scene.LoadTable("config/ads.json", true,
                    [ads](const std::string& text, std::string* error) { return ads->LoadSettings(text, error); });
    HouseAdScreen* screen = scene.AddController<HouseAdScreen>("HouseAdScreen");
    scene.LoadTable("config/house_ads.json", true,
                    [screen](const std::string& text, std::string* error) { return screen->LoadTable(text, error); });
    RegisterShopViews();
    RegisterActions();
}

}  // namespace Kestrel
