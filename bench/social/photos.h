#pragma once
// Profile photos as a social network serves them: a head and shoulders over a blurred background,
// with the fine grain of a camera, so that they compress like real photos do (tens of kilobytes,
// not the few hundred bytes of a flat drawing).
#include <string>

namespace BenchSocial {

struct Photo {
    std::string bytes;
    std::string contentType;  // "image/jpeg" or "image/png"
    int width = 0;
    int height = 0;
};

// The `index`th friend's photo: `side` pixels wide, JPEG (quality 85) or PNG.
Photo MakePhoto(int index, int side, bool png);

}  // namespace BenchSocial
