#pragma once
// A label showing the count of one inventory item. `refresh` makes every counter and mask
// re-read the profile; features raise it (RefreshAll) after changing the inventory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel::Engine {
class Text;
class Tween;
}  // namespace Kestrel::Engine

namespace Kestrel {

// A parameterless notification whose listeners can leave again.
class RefreshNotification {
public:
    using Token = uint64_t;
    Token AddListener(std::function<void()> handler);
    void RemoveListener(Token token);
    // Calls every listener present when it starts; one removed meanwhile is not called.
    void Invoke();
    size_t size() const { return listeners_.size(); }

private:
    std::vector<std::pair<Token, std::function<void()>>> listeners_;
    Token next_ = 1;
};

class ItemCounter : public Engine::Component {
public:
    static inline RefreshNotification refresh;
    static void RefreshAll() { refresh.Invoke(); }

    Engine::Ref<Engine::Text> label;  // found on creation
    std::string itemID;
    bool isInitialized = false;  // shown since it was last enabled

    // Coins count up or down to a new amount over this long while the counter is on screen.
    static constexpr float coinsCountSeconds = 2.f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Refresh();

    // The number on the label (mid-count while coins animate).
    int64_t shown() const { return shown_; }

private:
    RefreshNotification::Token token_ = 0;
    int64_t shown_ = 0;
    int64_t countTo_ = 0;
    std::shared_ptr<Engine::Tween> counting_;
    void Show(int64_t n);
    void StopCounting();
};

}  // namespace Kestrel
