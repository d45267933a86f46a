#pragma once
// Shows its children only while the count of one inventory item compares to a value as set
// ("no boosters left" badges, "buy more" hints). Follows ItemCounter::refresh.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "game/utils/enum_common.h"
#include "game/profile/item_counter.h"

namespace Kestrel {

class ItemMask : public Engine::Component {
public:
    enum class ComparisonOperator : int32_t { Less = 0, Greater = 1, Equal = 2, EqualLess = 3, EqualGreater = 4, NotEqual = 5 };

    std::string itemID;
    ComparisonOperator mustBe = ComparisonOperator::Less;
    int value = 0;

    static bool Compare(int64_t n, ComparisonOperator op, int64_t value);

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Refresh();

private:
    RefreshNotification::Token token_ = 0;
};

// Points every item counter and mask at or below `go` to one item and shows its count now (the
// inventory display of a booster button).
void ShowItemOn(Engine::GameObject& go, const std::string& itemID);

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::ItemMask::ComparisonOperator> {
    using Op = Kestrel::ItemMask::ComparisonOperator;
    static constexpr std::pair<std::string_view, Op> members[] = {
        {"Less", Op::Less},           {"Greater", Op::Greater},           {"Equal", Op::Equal},
        {"EqualLess", Op::EqualLess}, {"EqualGreater", Op::EqualGreater}, {"NotEqual", Op::NotEqual},
    };
};
