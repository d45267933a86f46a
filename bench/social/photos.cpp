/*
 * Paints a made-up portrait pixel by pixel and returns it encoded as PNG or JPEG. MakePhoto draws
 * the colours, background and head position from one generator seeded by the index, then builds
 * each pixel from back to front: gradient, blotches, shirt, face, hair, grain. The packed picture
 * goes to EncodePng or to the engine's JPEG encoder. Since one random sequence feeds everything,
 * adding or reordering a draw changes all that is drawn after it.
 */
#include "bench/social/photos.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/picture.h"

namespace BenchSocial {
namespace {
struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The clamp must come before the cast: converting a float outside 0 to 255 to uint8_t is
// undefined. Fractions are cut off, so 254.9 gives 254.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f)); }

// Soft-edged ellipse coverage: 1 inside, 0 outside, a few pixels of falloff between.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry, float soft) {
    const float d = std::sqrt(((x - cx) * (x - cx)) / (rx * rx) + ((y - cy) * (y - cy)) / (ry * ry));
    // The falloff lies inside the outline, where d is 1 and coverage 0. With rx 34 and soft 2, d =
    // 0.97 gives 0.03 * 34 / 2 = 0.51.
    return std::clamp((1.f - d) * rx / soft, 0.f, 1.f);
}

std::string EncodePng(const Kestrel::Engine::Picture& p) {
    // Sized from width and height but filled by the length of argb, so argb must not hold more
    // than width * height pixels.
    std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    for (size_t i = 0; i < p.argb.size(); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(p.argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(p.argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(p.argb[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes. A row stride
    // of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}
}  // namespace

Photo MakePhoto(int index, int side, bool png) {
    std::mt19937 random(static_cast<uint32_t>(1000 + index));
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    auto colour = [&] { return Rgb{40 + 200 * unit(random), 40 + 200 * unit(random), 40 + 200 * unit(random)}; };
    const Rgb top = colour(), bottom = colour(), shirt = colour();
    const Rgb skin = Mix({240, 200, 170}, {110, 70, 50}, unit(random));
    const Rgb hair = Mix({30, 20, 15}, {200, 160, 90}, unit(random));

    // Low-frequency blotches for an out-of-focus background.
    constexpr int kGrid = 6;
    // Values sit on cell corners, so 6 cells need 7 per axis.
    float blotch[kGrid + 1][kGrid + 1];
    for (auto& row : blotch)
        for (float& v : row) v = unit(random) * 60 - 30;

    Kestrel::Engine::Picture p;
    p.width = p.height = side;
    p.argb.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    std::normal_distribution<float> grain(0.f, 6.f);
    const float s = static_cast<float>(side);
    const float headX = s * (0.45f + 0.1f * unit(random)), headY = s * (0.38f + 0.06f * unit(random));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float gx = fx / s * kGrid, gy = fy / s * kGrid;
            // The cap keeps ix + 1 and iy + 1 within the table even if rounding brings gx or gy to
            // 6. For side 200, x = 50 gives gx 1.5, ix 1, tx 0.5.
            const int ix = std::min(static_cast<int>(gx), kGrid - 1), iy = std::min(static_cast<int>(gy), kGrid - 1);
            const float tx = gx - static_cast<float>(ix), ty = gy - static_cast<float>(iy);
            const float b = (blotch[iy][ix] * (1 - tx) + blotch[iy][ix + 1] * tx) * (1 - ty) +
                            (blotch[iy + 1][ix] * (1 - tx) + blotch[iy + 1][ix + 1] * tx) * ty;
            Rgb c = Mix(top, bottom, fy / s);
            c = {c.r + b, c.g + b * 0.8f, c.b + b * 0.6f};
            // The centre lies below the picture, so only the shoulders show: at side 200 it is at
            // y = 210 and the top at 134.
            c = Mix(c, shirt, Ellipse(fx, fy, headX, s * 1.05f, s * 0.42f, s * 0.38f, 2.5f));
            const float face = Ellipse(fx, fy, headX, headY, s * 0.17f, s * 0.22f, 2.f);
            // Light from the upper left.
            const float shade = 0.75f + 0.35f * std::clamp(1.f - ((fx - headX) + (fy - headY)) / (s * 0.4f), 0.f, 1.f);
            c = Mix(c, {skin.r * shade, skin.g * shade, skin.b * shade}, face);
            c = Mix(c, hair, Ellipse(fx, fy, headX, headY - s * 0.12f, s * 0.19f, s * 0.13f, 2.f) * (fy < headY - s * 0.05f ? 1.f : 0.f));
            // One value shared by the three channels varies brightness rather than hue.
            const float n = grain(random);
            p.argb[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
                0xff000000u | (uint32_t{Byte(c.r + n)} << 16) | (uint32_t{Byte(c.g + n)} << 8) | uint32_t{Byte(c.b + n)};
        }
    }
    Photo photo;
    photo.width = photo.height = side;
    if (png) {
        photo.bytes = EncodePng(p);
        photo.contentType = "image/png";
    } else {
        Kestrel::Engine::EncodeJpeg(p, photo.bytes, 85);
        photo.contentType = "image/jpeg";
    }
    return photo;
}

}  // namespace BenchSocial
