#pragma once
// Enumeration parsing for everything read from files and messages: member names (optionally
// case-insensitive, blanks around them ignored), decimal integers, or comma lists of either whose
// values are OR-ed together (flag sets). Failure gives false and the value 0.
//
// An enumeration takes part by specialising EnumTraits with its member table:
//   template <> struct EnumTraits<Side> { static constexpr std::pair<std::string_view, Side> members[] = {...}; };
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Kestrel::Utils {

template <class E>
struct EnumTraits;  // specialise: static constexpr std::pair<std::string_view, E> members[]

namespace EnumCommon {
namespace detail {
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
inline bool Same(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (ignoreCase) {
            x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
            y = static_cast<char>(std::tolower(static_cast<unsigned char>(y)));
        }
        if (x != y) return false;
    }
    return true;
}
}  // namespace detail

template <class E>
bool TryParse(std::string_view text, bool ignoreCase, E& value) {
    using U = std::underlying_type_t<E>;
    value = static_cast<E>(0);
    if (detail::Trim(text).empty()) return false;
    U result = 0;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view item = detail::Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (item.empty()) return false;
        U v{};
        bool found = false;
        char first = item.front();
        if (std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+') {
            std::string_view digits = first == '+' ? item.substr(1) : item;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            found = ec == std::errc{} && p == digits.data() + digits.size();
        } else {
            for (const auto& [name, member] : EnumTraits<E>::members)
                if (detail::Same(name, item, ignoreCase)) {
                    v = static_cast<U>(member);
                    found = true;
                    break;
                }
        }
        if (!found) return false;
        result = static_cast<U>(result | v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    value = static_cast<E>(result);
    return true;
}

template <class E>
bool TryParse(std::string_view text, E& value) {
    return TryParse(text, true, value);
}

// The member name of a value, or its number when it names no member.
template <class E>
std::string ToString(E value) {
    for (const auto& [name, member] : EnumTraits<E>::members)
        if (member == value) return std::string(name);
    return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}
}  // namespace EnumCommon

}  // namespace Kestrel::Utils
