#pragma once
// Adds the coin shop, the adverts and the house-advert pages to the main scene: their
// controllers and tables (config/shop.json, config/ads.json, config/house_ads.json), the page
// behaviours of the shop and the inventory display, and the actions of the offers of more moves.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallShop(Engine::SceneContext& scene);

}  // namespace Kestrel
