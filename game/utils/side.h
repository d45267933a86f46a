#pragma once
// The eight directions and Null. Tables keyed by direction use the integer value as key.
#include <cstdint>

namespace Kestrel::Utils {

enum class Side : int32_t {
    Null = 0,
    Top = 1,
    Bottom = 2,
    Right = 3,
    Left = 4,
    TopRight = 5,
    TopLeft = 6,
    BottomRight = 7,
    BottomLeft = 8,
};

}  // namespace Kestrel::Utils
