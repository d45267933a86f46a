#include "engine/picture.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace Kestrel::Engine {
namespace {

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool SideOk(long w, long h) { return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide; }

bool DecodePng(std::string_view bytes, Picture& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Fail(error, std::string("not a readable PNG: ") + image.message);
    if (!SideOk(long(image.width), long(image.height))) {
        png_image_free(&image);
        return Fail(error, "PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                               " pixels is larger than allowed");
    }
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine, which is what the pixels hold.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), int(image.width * 4), nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return Fail(error, "damaged PNG: " + why);
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels = std::move(pixels);
    return true;
}

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

bool DecodeJpeg(std::string_view bytes, Picture& out, std::string* error) {
    jpeg_decompress_struct info;
    JpegError err;
    std::memset(&info, 0, sizeof info);
    std::memset(&err, 0, sizeof err);
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    err.base.emit_message = JpegQuiet;
    // Everything that must survive a longjmp is plain data declared before setjmp.
    unsigned char* volatile rgb = nullptr;
    volatile bool created = false;
    int w = 0, h = 0;
    if (setjmp(err.jump)) {
        if (created) jpeg_destroy_decompress(&info);
        std::free(rgb);
        return Fail(error, std::string("damaged JPEG: ") + err.message);
    }
    jpeg_create_decompress(&info);
    created = true;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!SideOk(long(info.image_width), long(info.image_height))) {
        const std::string size = std::to_string(info.image_width) + " x " + std::to_string(info.image_height);
        jpeg_destroy_decompress(&info);
        return Fail(error, "JPEG of " + size + " pixels is larger than allowed");
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    w = int(info.output_width);
    h = int(info.output_height);
    if (info.output_components != 3 || !SideOk(w, h)) {
        jpeg_destroy_decompress(&info);
        return Fail(error, "JPEG in an unexpected layout");
    }
    const size_t stride = size_t(w) * 3;
    rgb = static_cast<unsigned char*>(std::malloc(stride * size_t(h)));
    if (!rgb) {
        jpeg_destroy_decompress(&info);
        return Fail(error, "no memory for the JPEG");
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const unsigned char* p = rgb + i * 3;
        out.pixels[i] = 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    std::free(rgb);
    return true;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}
}  // namespace

bool DecodePicture(std::string_view bytes, Picture& out, std::string* error) {
    if (bytes.size() > kMaxPictureBytes) return Fail(error, "picture of " + std::to_string(bytes.size()) + " bytes is too large");
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return DecodePng(bytes, out, error);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff && static_cast<unsigned char>(bytes[1]) == 0xd8 &&
        static_cast<unsigned char>(bytes[2]) == 0xff)
        return DecodeJpeg(bytes, out, error);
    return Fail(error, "neither a PNG nor a JPEG");
}

void PictureRegistry::Register(const std::string& spriteName, std::shared_ptr<const Picture> picture) {
    if (!picture) return;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.pictures.emplace(spriteName, std::move(picture));
}

std::shared_ptr<const Picture> PictureRegistry::Find(std::string_view spriteName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.pictures.find(spriteName);
    return it == r.pictures.end() ? nullptr : it->second;
}

size_t PictureRegistry::size() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.pictures.size();
}

void PictureRegistry::Clear() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.pictures.clear();
}

}  // namespace Kestrel::Engine
