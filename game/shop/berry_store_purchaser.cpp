/*
 * Sells one bundle for coins from a click, then waits for the profile sync and for the panels to
 * settle before going back a page. The routine's handle doubles as the lock against a second
 * purchase.
 */
#include "game/shop/berry_store_purchaser.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/profile/sync_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_build.h"

namespace Kestrel {

void BerryStorePurchaser::Awake() {
    for (const StoreAssistant::Goods& g : goods) dicGoods.Set(g.id, g.count);
    Engine::Ref<BerryStorePurchaser> self(this);
    // The token is kept so that OnDestroy removes this listener alone.
    clickToken_ = UIBuild::ListenToClick(*this, bntPurchase, [self] {
        if (self) self->Purchase();
    });
}

void BerryStorePurchaser::OnEnable() {
    if (Engine::Text* label = price.get()) label->text = std::to_string(seedsCount);
}

void BerryStorePurchaser::OnDestroy() {
    if (Engine::Button* b = bntPurchase.get()) b->onClick.RemoveListener(clickToken_);
}

void BerryStorePurchaser::Purchase() {
    StoreAssistant* store = StoreAssistant::main;
    if (!store || Purchasing() || !StoreAssistant::CanPurchase(seedsCount)) return;
    // The routine starts only when the store accepts the purchase; a refusal leaves the page open
    // and the button usable.
    if (store->Purchase(seedsCount, goodId, dicGoods)) purchasing_ = StartCoroutine(AfterPurchase());
}

Engine::Routine BerryStorePurchaser::AfterPurchase() {
    // An empty handle means there is no sync to wait for, and the routine goes straight on.
    if (Engine::RoutineHandle saved = SyncAssistant::SyncNow(true)) co_await saved;
    // The page change waits for the interface: one asked for during a panel's clip is dropped.
    auto settled = [] { return CPanel::Settled(); };
    if (!settled()) co_await Engine::WaitUntil(settled);
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPreviousPage();
}

}  // namespace Kestrel
