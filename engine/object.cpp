#include "engine/object.h"

#include <vector>

namespace Kestrel::Engine {
namespace {
struct Entry {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
struct Registry {
    std::vector<Entry> entries{Entry{}};  // slot 0 is the null reference
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};
Registry& TheRegistry() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() {
    Registry& r = TheRegistry();
    if (!r.freeSlots.empty()) {
        slot_ = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(r.entries.size());
        r.entries.push_back(Entry{});
    }
    r.entries[slot_].ptr = this;
    generation_ = r.entries[slot_].generation;
    ++r.live;
}

Object::~Object() {
    Registry& r = TheRegistry();
    Entry& e = r.entries[slot_];
    e.ptr = nullptr;
    ++e.generation;
    if (e.generation == 0) e.generation = 1;
    r.freeSlots.push_back(slot_);
    --r.live;
}

namespace detail {
Object* ResolveObject(uint32_t slot, uint32_t generation) {
    const Registry& r = TheRegistry();
    if (slot >= r.entries.size()) return nullptr;
    const Entry& e = r.entries[slot];
    return e.generation == generation ? e.ptr : nullptr;
}
size_t LiveObjectCount() { return TheRegistry().live; }
}  // namespace detail

}  // namespace Kestrel::Engine
