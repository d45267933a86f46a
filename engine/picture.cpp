/*
 * Turns JPEG and PNG bytes into ARGB pixels, writes pixels back out as JPEG, and keeps decoded
 * pictures in one process-wide table. DecodePicture checks the byte count and picks a decoder by
 * the leading signature; the decoder moves its result into the caller's Picture as its last step,
 * so a failed decode leaves that Picture untouched. JPEG work has two layers: the Raw functions
 * talk to libjpeg and may be left by longjmp, and their wrappers do the work that needs C++
 * objects. The Pictures methods share the table and lock its mutex around each access.
 */
#include "engine/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <jpeglib.h>
#include <png.h>

namespace Kestrel::Engine {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// decoder's setjmp. Only plain C data lives in the functions it jumps across.
struct JpegError {
    // Has to stay the first member: OnJpegError gets a pointer to this part and casts it to the
    // whole JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, while libjpeg's state still describes the error.
void OnJpegError(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

// Replaces the default that prints to stderr. Warnings are still counted in num_warnings, which
// DecodeJpegRaw reads.
void IgnoreJpegMessage(j_common_ptr) {}

jpeg_error_mgr* PrepareErrors(JpegError& err) {
    // Fills in all the handlers, so our own two have to be set after it.
    jpeg_error_mgr* base = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    err.base.output_message = IgnoreJpegMessage;
    err.message[0] = 0;
    return base;
}

void TakeMessage(char* out, size_t size, const JpegError& err, const char* otherwise) {
    std::snprintf(out, size, "%s", err.message[0] ? err.message : otherwise);
}

// Lives in the caller's frame, so what DecodeJpegRaw stored before a longjmp is still there after
// it. On success the caller owns rgb and frees it with std::free.
struct JpegPixels {
    unsigned char* rgb = nullptr;  // malloc'd, width * height * 3
    int width = 0;
    int height = 0;
    char error[JMSG_LENGTH_MAX] = {0};
};

// Plain C on purpose (see JpegError). False with out->error set.
bool DecodeJpegRaw(const unsigned char* data, size_t size, JpegPixels* out) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = PrepareErrors(err);
    if (setjmp(err.jump)) {
        TakeMessage(out->error, sizeof out->error, err, "not a JPEG picture");
        jpeg_destroy_decompress(&info);
        // rgb is still null when the error came before the malloc, and free accepts null.
        std::free(out->rgb);
        out->rgb = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads straight from data, which must stay in place until the decode ends.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Checked before the pixel buffer is allocated. A side of 4096 passes and 4097 does not, so
    // the buffer is at most 4096 * 4096 * 3 = 50331648 bytes.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxPictureSide) ||
        info.image_height > unsigned(kMaxPictureSide)) {
        std::snprintf(out->error, sizeof out->error, "a picture of %ux%u pixels is not shown", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Goes between reading the header, which sets a default, and starting, which fixes the choice.
    // The buffer size and row offsets count on three bytes per pixel, for grey files too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->rgb = static_cast<unsigned char*>(std::malloc(size_t(out->width) * size_t(out->height) * 3));
    if (!out->rgb) {
        std::snprintf(out->error, sizeof out->error, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg advances output_scanline as it delivers rows. With a width of 100, row 2 starts at
    // byte 600.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb + size_t(info.output_scanline) * size_t(out->width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // The warning count is in err, not in info, so it can still be read after this.
    jpeg_destroy_decompress(&info);
    // libjpeg fills what a cut or damaged file lacks with grey and only warns.
    if (err.base.num_warnings > 0) {
        std::snprintf(out->error, sizeof out->error, "the JPEG picture is cut short or damaged");
        std::free(out->rgb);
        out->rgb = nullptr;
        return false;
    }
    return true;
}

// Null bytes and zero size make libjpeg allocate the buffer itself.
struct JpegOutput {
    unsigned char* bytes = nullptr;  // allocated by libjpeg; freed by the caller
    unsigned long size = 0;
    char error[JMSG_LENGTH_MAX] = {0};
};

bool EncodeJpegRaw(const unsigned char* rgb, int width, int height, int quality, JpegOutput* out) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = PrepareErrors(err);
    if (setjmp(err.jump)) {
        TakeMessage(out->error, sizeof out->error, err, "JPEG encoding failed");
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out->bytes, &out->size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first; it also sets a default quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The cast is needed because JSAMPROW is not const; the compressor just reads the row.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(info.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool DecodeJpeg(std::string_view bytes, Picture& out, std::string* error) {
    JpegPixels px;
    if (!DecodeJpegRaw(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &px)) {
        if (error) *error = px.error;
        return false;
    }
    Picture p;
    p.width = px.width;
    p.height = px.height;
    p.argb.resize(size_t(p.width) * size_t(p.height));
    for (size_t i = 0; i < p.argb.size(); ++i) {
        const unsigned char* s = px.rgb + i * 3;
        // JPEG has no alpha, so each pixel is made opaque: bytes 12 34 56 (hex) become 0xff123456.
        p.argb[i] = 0xff000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | uint32_t(s[2]);
    }
    std::free(px.rgb);
    out = std::move(p);
    return true;
}

bool DecodePng(std::string_view bytes, Picture& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // This libpng interface returns zero and leaves a text in image.message instead of jumping, so
    // C++ objects can live in this function.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = image.message[0] ? image.message : "not a PNG picture";
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > unsigned(kMaxPictureSide) ||
        image.height > unsigned(kMaxPictureSide)) {
        if (error) *error = "a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels is not shown";
        // The read was begun and will not be finished, so libpng's state has to be released here.
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works from it: at four bytes per pixel, a 10x5 picture
    // needs 200 bytes.
    image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A; put together into words below
    std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which the i * 4 below relies on. No background
    // colour is needed because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        if (error) *error = image.message[0] ? image.message : "the PNG picture is damaged";
        png_image_free(&image);
        return false;
    }
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.argb.resize(size_t(p.width) * size_t(p.height));
    for (size_t i = 0; i < p.argb.size(); ++i) {
        const unsigned char* s = buffer.data() + i * 4;
        // Shifts give the same word on any byte order: bytes 56 34 12 80 (hex) become 0x80123456.
        p.argb[i] = (uint32_t(s[3]) << 24) | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | uint32_t(s[0]);
    }
    out = std::move(p);
    return true;
}

// mutex guards both byName and next. Pictures are shared and const, so one that a caller still
// holds outlives its removal. The transparent std::less<> lets a string_view be looked up without
// building a string.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> byName;
    uint64_t next = 1;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

// Lengths are tested before bytes are read, so short or empty input gives Unknown.
PictureFormat PictureFormatOf(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff && static_cast<unsigned char>(bytes[1]) == 0xd8 &&
        static_cast<unsigned char>(bytes[2]) == 0xff)
        return PictureFormat::Jpeg;
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    return PictureFormat::Unknown;
}

bool DecodePicture(std::string_view bytes, Picture& out, std::string* error) {
    if (bytes.size() > kMaxPictureBytes) {
        if (error) *error = "picture too large (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    switch (PictureFormatOf(bytes)) {
        case PictureFormat::Jpeg: return DecodeJpeg(bytes, out, error);
        case PictureFormat::Png: return DecodePng(bytes, out, error);
        default:
            if (error) *error = bytes.empty() ? "no picture (empty)" : "not a JPEG or PNG picture";
            return false;
    }
}

bool EncodeJpeg(const Picture& picture, std::string& out, int quality, std::string* error) {
    // The encoder reads rows by width and height, so the pixel count must match them exactly.
    if (picture.width <= 0 || picture.height <= 0 || picture.argb.size() != size_t(picture.width) * size_t(picture.height)) {
        if (error) *error = "no picture to encode";
        return false;
    }
    std::vector<unsigned char> rgb(picture.argb.size() * 3);
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        // A red of 200 at alpha 128 gives 200 * 128 / 255 = 100, rounded down; alpha 255 keeps the
        // colour and alpha 0 gives black.
        const uint32_t a = picture.argb[i] >> 24;
        // Straight alpha over black, as a viewer of the old picture would have seen it.
        rgb[i * 3 + 0] = static_cast<unsigned char>(((picture.argb[i] >> 16) & 0xff) * a / 255);
        rgb[i * 3 + 1] = static_cast<unsigned char>(((picture.argb[i] >> 8) & 0xff) * a / 255);
        rgb[i * 3 + 2] = static_cast<unsigned char>((picture.argb[i] & 0xff) * a / 255);
    }
    JpegOutput jo;
    // Quality is clamped to 1..100: 0 becomes 1 and 150 becomes 100.
    const bool ok = EncodeJpegRaw(rgb.data(), picture.width, picture.height, quality < 1 ? 1 : quality > 100 ? 100 : quality, &jo);
    if (ok) out.assign(reinterpret_cast<const char*>(jo.bytes), jo.size);
    std::free(jo.bytes);
    if (!ok && error) *error = jo.error;
    return ok;
}

std::string Pictures::Add(Picture picture) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The number is taken under the lock, so two threads cannot get the same one.
    std::string name = std::string(kPrefix) + std::to_string(r.next++);
    r.byName[name] = std::make_shared<const Picture>(std::move(picture));
    return name;
}

// The shared_ptr is copied under the lock, so a Remove on another thread cannot destroy the
// picture the caller received. Null means no such name.
std::shared_ptr<const Picture> Pictures::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

void Pictures::Register(const std::string& name, std::shared_ptr<const Picture> picture) {
    // Null is never stored, so a null from Find can only mean a missing name.
    if (!picture) return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // emplace leaves an existing entry alone, where operator[] with assignment would replace it.
    r.byName.emplace(name, std::move(picture));
}

// Leaves the counter running: if picture:3 was the last name given, the next Add still answers
// picture:4.
void Pictures::Clear() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.byName.clear();
}

void Pictures::Remove(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (auto it = r.byName.find(name); it != r.byName.end()) r.byName.erase(it);
}

size_t Pictures::Count() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.byName.size();
}

}  // namespace Kestrel::Engine
