#pragma once
// The page behaviours of the shop, the adverts and the inventory display:
//
//   "ItemCounter"     {"item": "coins"}                        the element's text shows the count
//   "ItemMask"        {"item": "time", "mustBe": "EqualGreater", "value": 1}
//                                                              children shown while the count compares so
//   "ShopItemList"    {"items": ["spoon", ...], "width": 100, "height": 130}
//                     one shop entry per good ("Item_<id>"), from the level each unlocks at
//   "CostumeList"     {"width": 150, "height": 320}            one card per costume ("Costume_<goodId>")
//   "StoreBoosterTab" {"title": "...", "description": "...", "icon": "...", "bundles": "...",
//                      "width": 180, "height": 260}            the booster shop: one card per bundle
//                     under "bundles", of which those of the chosen good are shown
//   "ExtraMoves"      see extra_moves.h
//   "HouseAdPanel"    see house_ad_screen.h
namespace Kestrel {

void RegisterShopViews();

}  // namespace Kestrel
