/*
 * Turns a frame of straight-alpha pixels into PNG bytes in memory. EncodePng checks the frame's
 * size against its pixel count, copies the rows premultiplied into a buffer laid out as cairo
 * wants it, and lets cairo stream the result into a string. LooksLikePng tests the leading
 * signature and nothing after it.
 */
#include "platform/services/png_encoder.h"

#include <cairo.h>

#include <cstring>

namespace Kestrel::Platform {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// cairo hands over the PNG in pieces, in order; `closure` is the string that collects them.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo keeps premultiplied alpha; the renderer's pixels are straight.
uint32_t Premultiplied(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0xff) return p;
    // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 = 100.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((p >> 16) & 0xff) << 16) | (scale((p >> 8) & 0xff) << 8) | scale(p & 0xff);
}

}  // namespace

bool LooksLikePng(std::string_view bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool EncodePng(const FrameImage& frame, std::string& png, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 32767 || frame.height > 32767)
        return fail("the frame has no usable size");
    if (frame.argb.size() != size_t(frame.width) * size_t(frame.height)) return fail("the frame's pixels do not match its size");
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, frame.width);
    if (stride <= 0) return fail("the frame is too wide");
    std::vector<unsigned char> buffer(size_t(stride) * size_t(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        // The stride is in bytes and may include padding, while the source rows are packed, so the
        // two offsets are computed separately.
        auto* row = reinterpret_cast<uint32_t*>(buffer.data() + size_t(y) * size_t(stride));
        const uint32_t* source = frame.argb.data() + size_t(y) * size_t(frame.width);
        for (int x = 0; x < frame.width; ++x) row[x] = Premultiplied(source[x]);
    }
    // The surface uses `buffer` without copying it, so the buffer has to outlive it. A failed
    // creation returns an error surface, whose status the write below passes on.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer.data(), CAIRO_FORMAT_ARGB32, frame.width, frame.height, stride);
    std::string out;
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendToString, &out);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return fail(std::string("cannot encode the picture: ") + cairo_status_to_string(status));
    // `png` is assigned on success alone; after a failure it still holds what the caller had.
    png = std::move(out);
    return true;
}

}  // namespace Kestrel::Platform
