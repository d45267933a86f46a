#pragma once
// An unordered pair: (a, b) equals (b, a) and both hash alike.
#include <functional>
#include <string>

namespace Kestrel::Utils {

template <class T>
struct PairOf {
    T a{};
    T b{};
    PairOf() = default;
    PairOf(T a_, T b_) : a(std::move(a_)), b(std::move(b_)) {}
    bool operator==(const PairOf& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};

// The string pair that keys the table of special-piece combinations.
using Pair = PairOf<std::string>;

}  // namespace Kestrel::Utils

template <class T>
struct std::hash<Kestrel::Utils::PairOf<T>> {
    size_t operator()(const Kestrel::Utils::PairOf<T>& p) const noexcept { return std::hash<T>{}(p.a) + std::hash<T>{}(p.b); }
};
