/*
 * Turns named cairo painters into SDL textures and hands out the regions to draw. The catalogue,
 * filled once, maps names to painters; a caller resolves a name to its ArtInfo and passes that to
 * Get. Get returns an exact raster for a size that has held still for several frames and otherwise
 * falls back to Stepped, whose rasters Upload packs into shared pages or loose textures. Both
 * routes paint through Rasterize, which converts cairo's premultiplied pixels to straight alpha.
 * EndFrame has to run once per frame, because the steadiness count, the paint limit and the
 * release of exact rasters depend on it.
 */
#include "platform/sdl/art_library.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/log.h"
#include "engine/picture.h"
#include "platform/sdl/art_paint.h"

namespace Kestrel::Platform {
namespace {
constexpr int kPageSize = 1024;
constexpr int kPad = 2;           // transparent border around each raster in a page
constexpr int kMaxRaster = 1024;  // longest side of a size-stepped raster
constexpr int kMaxExact = 2560;   // longest side of an exact raster (a full-screen background)
constexpr int kSteadyFrames = 6;  // frames a size is asked for before it is painted exactly
// With seven sizes becoming steady in the same frame, three are painted in it, three in the next
// and one in the third.
constexpr int kExactPaintsPerFrame = 3;
constexpr size_t kExactPixelBudget = 24u << 20;  // about 96 MB of exact rasters at most
constexpr uint64_t kExactIdleFrames = 600;       // released after ten seconds unused

// Size steps of a quarter octave: a raster is at most 19 % larger than asked.
int SizeStep(float px) {
    // Sizes up to 8 share one step, which also keeps zero and negative values out of the
    // logarithm.
    int s = 8;
    if (px <= s) return s;
    // For 100 px the logarithm is 6.64; times 4 and rounded up it is 27, so the exponent is 6.75
    // and the step is 108.
    double v = std::ceil(std::log2(double(px)) * 4.0) / 4.0;
    return std::min(kMaxRaster, int(std::ceil(std::pow(2.0, v))));
}

void PlaceholderPainter(cairo_t* cr, int w, int h) {
    using namespace Art;
    Unit u(cr, w, h);
    RoundedRect(cr, 0.1, 0.1, 0.8, 0.8, 0.14);
    Set(cr, {0.55, 0.55, 0.6}, 0.85);
    // The path is preserved so that the dashed outline below follows the same rounded rectangle.
    cairo_fill_preserve(cr);
    double dash[] = {0.07, 0.05};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 0.04);
    Set(cr, {1, 0.85, 0.2});
    cairo_stroke(cr);
    // Dashing would otherwise carry over into the strokes of the question mark.
    cairo_set_dash(cr, nullptr, 0, 0);
    // A question mark drawn with strokes, so it needs no font.
    cairo_set_line_width(cr, 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Set(cr, kWhite);
    cairo_new_path(cr);
    cairo_arc(cr, 0.5, 0.38, 0.13, 3.3, 6.9);
    cairo_curve_to(cr, 0.6, 0.5, 0.5, 0.52, 0.5, 0.6);
    cairo_stroke(cr);
    CirclePath(cr, 0.5, 0.74, 0.055);
    cairo_fill(cr);
}
}  // namespace

// ---- catalogue -----------------------------------------------------------------------------------
ArtCatalog::ArtCatalog() {
    placeholder_.name = "?";
    placeholder_.paint = PlaceholderPainter;
    // The registrars get this object by reference and must not call ArtCatalog::Get(), whose
    // static is still being constructed here. Their order matters too: a name registered twice
    // keeps its first place in Names() but takes the later painter.
    RegisterPieceArt(*this);
    RegisterBoardArt(*this);
    RegisterEffectArt(*this);
    RegisterInterfaceArt(*this);
    RegisterHudArt(*this);
    RegisterMapArt(*this);
    RegisterMapPieceArt(*this);
    RegisterMapBackgrounds(*this);
    RegisterRewardArt(*this);
    RegisterShopArt(*this);
    RegisterTitleArt(*this);
    RegisterSocialArt(*this);
    RegisterTutorialArt(*this);
    RegisterIconArt(*this);
}

const ArtCatalog& ArtCatalog::Get() {
    static const ArtCatalog catalog;
    return catalog;
}

// The returned pointer stays valid for the life of the catalogue, since map nodes do not move.
// ArtLibrary relies on this when it uses the address as part of its cache keys.
const ArtInfo* ArtCatalog::Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

void ArtCatalog::Add(ArtInfo info) {
    // The name is copied first because info is moved from below.
    std::string name = info.name;
    if (entries_.find(name) == entries_.end()) order_.push_back(name);
    entries_[name] = std::move(info);
}

// ---- rasters ---------------------------------------------------------------------------------------
void UnpremultiplyAndBleed(uint32_t* px, int w, int h, int stride) {
    for (int y = 0; y < h; ++y) {
        uint32_t* row = px + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Alpha 0 would divide by zero, and at alpha 255 both forms are equal.
            if (a == 0 || a == 255) continue;
            // Adding a / 2 rounds to nearest: a premultiplied 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. The cap covers a channel that is larger than its alpha.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            row[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
    }
    // Two passes of colour bleeding into fully transparent neighbours (alpha stays 0).
    std::vector<uint32_t> src(size_t(w) * size_t(h));
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass reads from a snapshot, so a pixel filled in this pass cannot feed its
        // neighbours until the next one. Two passes therefore carry colour exactly two pixels
        // outwards, whatever the scan direction.
        for (int y = 0; y < h; ++y) std::copy_n(px + size_t(y) * size_t(stride), w, src.begin() + ptrdiff_t(y) * w);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t p = src[size_t(y) * size_t(w) + size_t(x)];
                // A pixel counts as empty only if alpha and colour are both zero. One filled by
                // the first pass has colour, so it is left alone by the second pass but serves it
                // as a source.
                if ((p >> 24) != 0 || (p & 0xffffff) != 0) continue;
                uint32_t r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        uint32_t q = src[size_t(yy) * size_t(w) + size_t(xx)];
                        if ((q >> 24) == 0 && (q & 0xffffff) == 0) continue;
                        r += (q >> 16) & 255, g += (q >> 8) & 255, b += q & 255, ++n;
                    }
                if (n) px[size_t(y) * size_t(stride) + size_t(x)] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
            }
        }
    }
}

namespace {
// The art painted into a premultiplied cairo surface (turned and mirrored as asked).
cairo_surface_t* Paint(const ArtInfo& art, int w, int h, int quarter, bool mirror) {
    w = std::max(1, w);
    h = std::max(1, h);
    // Masking brings negative turns into range as well: -1 becomes 3.
    quarter &= 3;
    // Odd turns swap the sides of the surface: art of 100 x 40 turned once needs a surface of 40 x
    // 100. The painter still gets 100 x 40.
    int rw = quarter % 2 ? h : w, rh = quarter % 2 ? w : h;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rw, rh);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    if (quarter || mirror) {
        // Cairo applies these to the drawing in reverse order: the art's centre moves to the
        // origin, is mirrored, then turned, then moved to the centre of the surface. Swapping the
        // mirror and the turn would change the result for odd turns.
        cairo_translate(cr, rw / 2.0, rh / 2.0);
        cairo_rotate(cr, quarter * 1.5707963267948966);
        if (mirror) cairo_scale(cr, 1, -1);
        cairo_translate(cr, -w / 2.0, -h / 2.0);
    }
    if (art.paint) art.paint(cr, w, h);
    cairo_destroy(cr);
    // Drawing has to be flushed before the pixels are read directly. The caller owns the surface
    // and must destroy it.
    cairo_surface_flush(s);
    return s;
}
}  // namespace

Raster RasterFromSurface(cairo_surface_t* s) {
    Raster r;
    r.w = cairo_image_surface_get_width(s);
    r.h = cairo_image_surface_get_height(s);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // Cairo gives the stride in bytes; the copy below counts 32-bit words and drops any row
    // padding.
    int stride = cairo_image_surface_get_stride(s) / 4;
    r.pixels.resize(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y) std::copy_n(data + size_t(y) * size_t(stride), r.w, r.pixels.begin() + ptrdiff_t(y) * r.w);
    // The conversion works on the copy, so the surface keeps its premultiplied pixels.
    UnpremultiplyAndBleed(r.pixels.data(), r.w, r.h, r.w);
    return r;
}

Raster Rasterize(const ArtInfo& art, int w, int h, int quarter, bool mirror) {
    if (art.solid) {
        // What the painter gives, without painting a whole screen of white (and bleeding it).
        Raster r;
        // The same side swap and minimum of 1 as in Paint, so solid art gets the size a painted
        // raster would have.
        r.w = std::max(1, quarter % 2 ? h : w);
        r.h = std::max(1, quarter % 2 ? w : h);
        r.pixels.assign(size_t(r.w) * size_t(r.h), 0xffffffffu);
        return r;
    }
    cairo_surface_t* s = Paint(art, w, h, quarter, mirror);
    Raster r = RasterFromSurface(s);
    cairo_surface_destroy(s);
    return r;
}

Engine::Color ChipArtColor(int id) {
    static const Engine::Color colors[6] = {
        {0.91f, 0.18f, 0.25f, 1}, {1.00f, 0.55f, 0.12f, 1}, {1.00f, 0.83f, 0.18f, 1},
        {0.30f, 0.78f, 0.27f, 1}, {0.20f, 0.52f, 0.96f, 1}, {0.65f, 0.30f, 0.88f, 1},
    };
    // An id out of range takes the nearest end: -1 gives the first colour and 9 the last.
    return colors[std::clamp(id, 0, 5)];
}

uint64_t NewTextureId() {
    static uint64_t next = 0;
    // Ids start at 1, which leaves 0 for an empty TextureRegion. The counter has no lock, so ids
    // must be drawn from one thread.
    return ++next;
}

// ---- per-renderer cache --------------------------------------------------------------------------
ArtLibrary::ArtLibrary(SDL_Renderer* renderer) : renderer_(renderer) { scratch_.reserve(128); }

// The regions in cache_ point into pages_ and loose_, so these three containers hold each texture
// once. The library must be destroyed before its renderer, because SDL frees a renderer's textures
// along with it.
ArtLibrary::~ArtLibrary() {
    for (auto& [k, e] : exact_) SDL_DestroyTexture(e.texture);
    for (auto& p : pages_) SDL_DestroyTexture(p.texture);
    for (auto* t : loose_) SDL_DestroyTexture(t);
}

const ArtInfo& ArtLibrary::Resolve(std::string_view name, std::string_view skin) {
    const ArtCatalog& cat = ArtCatalog::Get();
    if (!skin.empty() && skin != "default") {
        // The buffer is reused to avoid an allocation per lookup. Name "a" with skin "b" is looked
        // up as "a#b", and a miss falls through to the plain name.
        scratch_.assign(name);
        scratch_ += '#';
        scratch_ += skin;
        if (const ArtInfo* v = cat.Find(scratch_)) return *v;
    }
    if (const ArtInfo* a = cat.Find(name)) return *a;
    if (const ArtInfo* picture = PictureArt(name)) return *picture;
    // An empty name gets the placeholder without a log entry.
    if (!name.empty()) {
        scratch_.assign(name);
        if (reported_.insert(scratch_).second) Engine::Log::Warning("no art named '" + scratch_ + "'; drawing a placeholder");
    }
    return cat.placeholder();
}

const ArtInfo* ArtLibrary::PictureArt(std::string_view name) {
    if (!Engine::Pictures::IsPictureName(name)) return nullptr;
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second.get();
    std::shared_ptr<const Engine::Picture> picture = Engine::Pictures::Find(name);
    // A failure is not remembered, so a picture that becomes available later is found by a later
    // call.
    if (!picture || picture->width <= 0 || picture->height <= 0) return nullptr;
    if (Engine::Pictures::IsPhotoName(name))
        return (pictures_[std::string(name)] = std::make_unique<ArtInfo>(Platform::PictureArt(std::string(name), std::move(picture)))).get();
    auto art = std::make_unique<ArtInfo>();
    art->name = std::string(name);
    art->aspect = float(picture->width) / float(picture->height);
    art->group = "Pictures";
    // The painter holds its own shared pointer, which keeps the pixels alive for as long as the
    // art exists.
    art->paint = [picture](cairo_t* cr, int w, int h) {
        // cairo takes premultiplied pixels; the picture's are straight.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, picture->width);
        std::vector<unsigned char> data(size_t(stride) * size_t(picture->height));
        for (int y = 0; y < picture->height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data.data() + size_t(y) * size_t(stride));
            for (int x = 0; x < picture->width; ++x) {
                const uint32_t p = picture->argb[size_t(y) * size_t(picture->width) + size_t(x)];
                const uint32_t a = p >> 24;
                // A channel of 200 at alpha 128 becomes 100. The division rounds down, so no
                // channel can exceed its alpha.
                const uint32_t r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255, b = (p & 0xff) * a / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // This surface borrows the buffer instead of copying it, so data must outlive it. The
        // restore below drops the context's hold on the source before the surface is released.
        cairo_surface_t* source = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_ARGB32, picture->width,
                                                                      picture->height, stride);
        cairo_save(cr);
        cairo_scale(cr, double(w) / picture->width, double(h) / picture->height);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(source);
    };
    return pictures_.emplace(std::string(name), std::move(art)).first->second.get();
}

TextureRegion ArtLibrary::Get(const ArtInfo& art, float w, float h, int quarter, bool mirror, bool steady) {
    // Written as negated comparisons so that NaN is rejected along with sizes below 1.
    if (!(w >= 1) || !(h >= 1)) return {};
    int turn = (quarter & 3) + (mirror ? 4 : 0);
    ExactKey ek{&art, int(std::lround(w)), int(std::lround(h)), turn};
    if (ek.w > kMaxExact || ek.h > kMaxExact) return Stepped(art, w, h, quarter, mirror);
    // An existing exact raster is used even when steady is false, and the hit renews its time of
    // last use.
    if (auto it = exact_.find(ek); it != exact_.end()) {
        it->second.lastUsed = frame_;
        int tw = it->second.w, th = it->second.h;
        return {it->second.texture, 0, 0, tw, th, tw, th, it->second.id};
    }
    if (steady) {
        // A size asked for in several frames running belongs to something at rest: paint it
        // exactly.
        // Only consecutive frames count: an effect that grows through a size does not.
        Asked& a = asked_[ek];
        if (a.lastFrame != frame_) {
            // Several requests within one frame count once. A size first asked for in frame 10
            // reaches a count of 6 in frame 15, while a skipped frame starts again at 1.
            a.frames = a.lastFrame + 1 == frame_ ? a.frames + 1 : 1;
            a.lastFrame = frame_;
        }
        // A few exact paints per frame at most: a screenful of new sizes (a resize, a new
        // board) then spreads over several frames instead of stalling one.
        if (a.frames < kSteadyFrames || exactPaintsThisFrame_ >= kExactPaintsPerFrame) return Stepped(art, w, h, quarter, mirror);
        ++exactPaintsThisFrame_;
        // This ends the life of the reference a, so it must not be used afterwards.
        asked_.erase(ek);
        return AddExact(ek, Rasterize(art, ek.w, ek.h, quarter, mirror));
    }
    // Sizes an animation passes through change every frame: they take the size steps.
    return Stepped(art, w, h, quarter, mirror);
}

TextureRegion ArtLibrary::AddExact(const ExactKey& key, const Raster& raster) {
    ++rasters_;
    SDL_Texture* t = MakeTexture(raster.w, raster.h);
    if (!t) return {};
    SDL_UpdateTexture(t, nullptr, raster.pixels.data(), raster.w * 4);
    const uint64_t id = NewTextureId();
    // The key must not be in exact_ yet, or its old texture would be lost; Get has checked that.
    // The entry and exactPixels_ change together, as EndFrame subtracts the same product when it
    // releases one.
    exact_[key] = {t, raster.w, raster.h, frame_, id};
    exactPixels_ += size_t(raster.w) * size_t(raster.h);
    return {t, 0, 0, raster.w, raster.h, raster.w, raster.h, id};
}

TextureRegion ArtLibrary::Stepped(const ArtInfo& art, float w, float h, int quarter, bool mirror) {
    int turn = (quarter & 3) + (mirror ? 4 : 0);
    bool wide = w >= h;
    float longSide = wide ? w : h, shortSide = wide ? h : w;
    // Shapes are quantised to 64ths, so nearly equal proportions share rasters: 100 x 50 gives
    // ratio 32, and 50 x 100 gives -32 in the key.
    int ratio = std::clamp(int(std::lround(shortSide / longSide * 64)), 1, 64);
    Key key{&art, wide ? ratio : -ratio, turn};
    auto& sizes = cache_[key];
    // The list is sorted by long side, so this finds the smallest raster that is large enough. For
    // 100 px a raster of 182 is reused, but one of 216 is over twice the size and a new one of 108
    // is painted.
    auto it = std::lower_bound(sizes.begin(), sizes.end(), longSide, [](const Sized& s, float v) { return float(s.longSide) < v; });
    // Tiny sizes (the last frames of a shrinking piece) take any larger raster there is.
    if (it != sizes.end() && (float(it->longSide) <= 2 * longSide || longSide < 32)) return it->region;
    if (it == sizes.end() && !sizes.empty() && sizes.back().longSide >= kMaxRaster) return sizes.back().region;
    int L = SizeStep(longSide);
    // The short side comes from the quantised ratio, not from the request, so that all rasters
    // under one key have the same shape: 108 at ratio 32 gives 54.
    int S = std::max(1, int(std::lround(L * ratio / 64.0)));
    Raster raster = Rasterize(art, wide ? L : S, wide ? S : L, quarter, mirror);
    ++rasters_;
    TextureRegion region = Upload(raster, art.tile);
    auto pos = std::lower_bound(sizes.begin(), sizes.end(), L, [](const Sized& s, int v) { return s.longSide < v; });
    sizes.insert(pos, Sized{L, region});
    return region;
}

void ArtLibrary::EndFrame() {
    ++frame_;
    exactPaintsThisFrame_ = 0;
    if (frame_ % 120 == 0) {
        // A size not asked for again within two seconds was a passing animation frame.
        for (auto it = asked_.begin(); it != asked_.end();) it = frame_ - it->second.lastFrame > 120 ? asked_.erase(it) : std::next(it);
    }
    if (frame_ % 60 == 0 || exactPixels_ > kExactPixelBudget) {
        // Keys are copied out and sorted by last use, because entries are erased from exact_
        // during the loop. The first entry that is recent enough, with the total within budget,
        // ends it, since those after it are newer still.
        std::vector<std::pair<uint64_t, ExactKey>> order;
        for (auto& [k, e] : exact_) order.push_back({e.lastUsed, k});
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [used, k] : order) {
            if (frame_ - used <= kExactIdleFrames && exactPixels_ <= kExactPixelBudget) break;
            if (used == frame_) break;  // drawn this frame: still in use
            Exact& e = exact_[k];
            exactPixels_ -= size_t(e.w) * size_t(e.h);
            SDL_DestroyTexture(e.texture);
            exact_.erase(k);
        }
    }
}

SDL_Texture* ArtLibrary::MakeTexture(int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Stepped rasters are usually drawn at another size than they were painted, so they need
        // smooth scaling.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

TextureRegion ArtLibrary::Upload(const Raster& r, bool clampEdges) {
    int w = r.w + 2 * kPad, h = r.h + 2 * kPad;
    // A padded side over 512 gets a texture of its own: a raster of 508 px still fits a page, one
    // of 509 does not.
    if (w > kPageSize / 2 || h > kPageSize / 2) {
        SDL_Texture* t = MakeTexture(r.w, r.h);
        if (!t) return {};
        SDL_UpdateTexture(t, nullptr, r.pixels.data(), r.w * 4);
        loose_.push_back(t);
        return {t, 0, 0, r.w, r.h, r.w, r.h, NewTextureId()};
    }
    // Only the last page takes new rasters. Rasters sit side by side on a shelf as high as its
    // tallest member, and the next shelf starts below that.
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    if (page && page->cursorX + w > kPageSize) {  // next shelf
        page->shelfY += page->shelfH;
        page->shelfH = 0;
        page->cursorX = 0;
    }
    if (!page || page->shelfY + h > kPageSize) {
        SDL_Texture* t = MakeTexture(kPageSize, kPageSize);
        if (!t) return {};
        // A fresh page is transparent everywhere, so neighbours never bleed into each other.
        std::vector<uint32_t> clear(size_t(kPageSize) * kPageSize, 0);
        SDL_UpdateTexture(t, nullptr, clear.data(), kPageSize * 4);
        pages_.push_back({t, NewTextureId()});
        page = &pages_.back();
    }
    // The padding repeats the raster's edge colour with zero alpha, for the same reason as the
    // bleeding inside it; tiles repeat their edge as it is, so scaled tiles keep hard edges.
    std::vector<uint32_t> padded(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = std::clamp(x - kPad, 0, r.w - 1), sy = std::clamp(y - kPad, 0, r.h - 1);
            uint32_t p = r.pixels[size_t(sy) * size_t(r.w) + size_t(sx)];
            bool inside = x >= kPad && y >= kPad && x < kPad + r.w && y < kPad + r.h;
            padded[size_t(y) * size_t(w) + size_t(x)] = inside || clampEdges ? p : (p & 0xffffff);
        }
    SDL_Rect dst{page->cursorX, page->shelfY, w, h};
    SDL_UpdateTexture(page->texture, &dst, padded.data(), w * 4);
    // The region leaves out the padding: the first raster of a page starts at (2, 2).
    TextureRegion region{page->texture, dst.x + kPad, dst.y + kPad, r.w, r.h, kPageSize, kPageSize, page->id};
    page->cursorX += w;
    page->shelfH = std::max(page->shelfH, h);
    return region;
}

}  // namespace Kestrel::Platform
