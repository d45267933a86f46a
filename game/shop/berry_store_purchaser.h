#pragma once
// One bundle button of the shop: its price in coins on a label, its goods bought with one press
// when the coins cover them, then back to the page the shop was opened from.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/shop/store_assistant.h"

namespace Kestrel {

namespace Engine {
class Button;
class Text;
}  // namespace Engine

class BerryStorePurchaser : public Engine::Component {
public:
    Engine::Ref<Engine::Text> price;
    Engine::Ref<Engine::Button> bntPurchase;  // found (or added) on creation
    int32_t seedsCount = 0;
    std::string goodId;
    std::vector<StoreAssistant::Goods> goods;
    StoreAssistant::GoodsTable dicGoods;  // filled on creation from `goods`

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void Purchase();
    // The purchase's sync and return are under way: a second press buys nothing.
    bool Purchasing() const { return purchasing_ && !purchasing_.done(); }

private:
    uint64_t clickToken_ = 0;
    Engine::RoutineHandle purchasing_;
    Engine::Routine AfterPurchase();
};

}  // namespace Kestrel
