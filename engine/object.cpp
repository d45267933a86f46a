/*
 * Gives each Object a registry slot for its lifetime and recycles the slot afterwards, which is
 * what lets a Ref notice that its target is gone.
 */
#include "engine/object.h"

namespace Kestrel::Engine {
namespace {
struct FreeList {
    std::vector<uint32_t> slots;
    size_t live = 0;
};
FreeList& Free() {
    static FreeList f;
    return f;
}
}  // namespace

Object::Object() {
    auto& reg = detail::g_registry;
    FreeList& f = Free();
    if (!f.slots.empty()) {
        slot_ = f.slots.back();
        f.slots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(reg.size());
        reg.push_back(detail::RegistryEntry{});
    }
    reg[slot_].ptr = this;
    generation_ = reg[slot_].generation;
    ++f.live;
}

Object::~Object() {
    detail::RegistryEntry& e = detail::g_registry[slot_];
    // Derived destructors have already run by now, so a Ref still resolves during them.
    e.ptr = nullptr;
    // Outdates existing Refs before the slot is reused: one holding generation 1 no longer matches
    // 2. After wrapping, 0 is skipped.
    ++e.generation;
    if (e.generation == 0) e.generation = 1;
    FreeList& f = Free();
    f.slots.push_back(slot_);
    --f.live;
}

namespace detail {
size_t LiveObjectCount() { return Free().live; }
}  // namespace detail

}  // namespace Kestrel::Engine
