#pragma once
// Base of every engine object and the weak reference `Ref<T>` that game code holds instead of
// raw pointers. A Ref resolves through a process-wide table of (pointer, generation) slots, so it
// reads as null once its target has been deleted, however many copies exist.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Kestrel::Engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    // True once Destroy has been requested; the object stays usable until the end of the frame.
    bool IsDestroying() const { return destroying_; }
    int GetInstanceID() const { return static_cast<int>(slot_); }

    uint32_t refSlot() const { return slot_; }
    uint32_t refGeneration() const { return generation_; }

protected:
    friend class World;
    bool destroying_ = false;

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
struct RegistryEntry {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is the null reference. Resolving is on every hot path, so it is inline.
inline std::vector<RegistryEntry> g_registry(1);
inline Object* ResolveObject(uint32_t slot, uint32_t generation) {
    if (slot >= g_registry.size()) return nullptr;
    const RegistryEntry& e = g_registry[slot];
    return e.generation == generation ? e.ptr : nullptr;
}
size_t LiveObjectCount();
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) {             // NOLINT: a Ref is made from a pointer as freely as the pointer is
        static_assert(std::is_base_of_v<Object, T>, "Ref targets engine objects");
        if (p) {
            slot_ = p->refSlot();
            gen_ = p->refGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

    T* get() const {
        if (slot_ == 0) return nullptr;
        Object* o = detail::ResolveObject(slot_, gen_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    operator T*() const { return get(); }  // NOLINT: `if (ref)` and pointer comparisons
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { slot_ = gen_ = 0; }

    // Identity of the target, also after it is gone (for hashing).
    uint64_t key() const { return (uint64_t(slot_) << 32) | gen_; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

// Checked downcast of a reference.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace Kestrel::Engine

template <class T>
struct std::hash<Kestrel::Engine::Ref<T>> {
    size_t operator()(const Kestrel::Engine::Ref<T>& r) const noexcept { return std::hash<uint64_t>{}(r.key()); }
};
