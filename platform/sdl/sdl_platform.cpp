#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <cairo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/world.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/text_renderer.h"

namespace Kestrel::Platform {
using namespace Engine;

namespace {
constexpr size_t kMaxLinkLength = 2048;

bool StartsWithIgnoreCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_F1: return KeyCode::F1;
        case SDLK_F2: return KeyCode::F2;
        case SDLK_F12: return KeyCode::F12;
        case SDLK_s: return KeyCode::S;
        case SDLK_p: return KeyCode::P;
        case SDLK_r: return KeyCode::R;
        case SDLK_d: return KeyCode::D;
        case SDLK_PLUS:
        case SDLK_EQUALS:  // + without shift on most layouts
        case SDLK_KP_PLUS: return KeyCode::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return KeyCode::Minus;
        default: return KeyCode::None;
    }
}

// Seconds since the process started, exec and loading included (to the kernel's clock tick);
// negative when the system does not say.
double SecondsSinceProcessStart() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The program's name may hold spaces and parentheses: the fields start after the last ')'.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long start = 0;
    // Field 22 is the start time; the scan starts at field 3.
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &start) != 1)
        return -1;
    timespec boot{};
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
    return double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9 - double(start) / double(ticks);
}

void LogFirstFrame() {
    static bool logged = false;
    if (logged) return;
    logged = true;
    timespec mono{};
    clock_gettime(CLOCK_MONOTONIC, &mono);
    char line[160];
    std::snprintf(line, sizeof line, "first frame on the screen %.0f ms after the process started (monotonic clock %.6f s)",
                  SecondsSinceProcessStart() * 1000, double(mono.tv_sec) + double(mono.tv_nsec) * 1e-9);
    Log::Info(line);
}

// No device a GPU driver could draw through (the kernel's DRM nodes, NVIDIA's own): any GL here
// would run on the processor, and finding that out by making a context costs time and memory.
bool NoGpuDevice() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return false;
    }
    return !std::filesystem::exists("/dev/nvidiactl", ec);
}

// The GL driver's own name for itself, as the current context reports it.
std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Mesa's rasterisers that run on the processor (llvmpipe, softpipe, the old swrast).
bool IsSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    std::string name = GlRendererName();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

int MapButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

bool IsSafeExternalLink(const std::string& url) {
    if (url.empty() || url.size() > kMaxLinkLength) return false;
    if (!StartsWithIgnoreCase(url, "https://") && !StartsWithIgnoreCase(url, "http://") &&
        !StartsWithIgnoreCase(url, "mailto:"))
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() { Close(); }

bool SdlPlatform::Open(const PlatformOptions& o, std::string* error) {
    Close();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        Close();
        return false;
    };
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // the first touch is turned into mouse input here
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Sound first: its effects are synthesized on other threads while the window opens.
    if (o.audio) {
        std::string why;
        audio_ = SdlAudio::Open(&why, false);
        if (!audio_) Log::Warning("no sound: " + why);
    }
    int w = std::max(16, o.width), h = std::max(16, o.height);
    if (o.offscreen) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) return fail(std::string("cannot create a drawing surface: ") + SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) return fail(std::string("cannot create a software renderer: ") + SDL_GetError());
        software_ = true;
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("no display: ") + SDL_GetError());
        videoInit_ = true;
        // Without a display SDL quietly falls back to drivers that show nothing; a window
        // nobody can see is only wanted when asked for by name.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
            return fail("no display found (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw without one)");
        // Off-screen, or without a GPU, a GL context is software GL with a thread per core and a
        // large heap: SDL's software renderer draws the same frames far cheaper. Asked for by
        // name (an option, SDL_RENDER_DRIVER), a renderer is used as asked.
        const std::string askedRenderer = std::getenv("SDL_RENDER_DRIVER") ? std::getenv("SDL_RENDER_DRIVER") : "";
        const bool automatic = !o.software && !o.gpu && askedRenderer.empty();
        const bool offscreenDriver = driver == "offscreen" || driver == "dummy";
        const bool software = o.software || askedRenderer == "software" || (automatic && (offscreenDriver || NoGpuDevice()));
        if (automatic && !offscreenDriver && software) Log::Info("no GPU here: drawing with SDL's software renderer");
        // The software renderer draws into the window's own framebuffer, never through a GPU
        // texture, so its output is the same bytes on every machine.
        if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (o.fitToDisplay) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                double k = std::min({1.0, 0.92 * usable.h / h, 0.92 * usable.w / w});
                w = int(w * k);
                h = int(h * k);
            }
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(window_, 240, 320);
        if (!software) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
            // GL done on the processor draws every frame whole, on every core: SDL's software
            // renderer, which redraws only what changed, costs a fraction of it.
            if (renderer_ && automatic && IsSoftwareGl(renderer_)) {
                Log::Info("the only GL here is a software one (" + GlRendererName() + "): drawing with SDL's software renderer");
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
        }
        if (!renderer_) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            software_ = true;
        }
        if (!renderer_) return fail(std::string("cannot create a renderer: ") + SDL_GetError());
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        SDL_StartTextInput();

        Application::clipboardGetter = [] {
            char* t = SDL_GetClipboardText();
            std::string s = t ? t : "";
            SDL_free(t);
            return s;
        };
        Application::clipboardSetter = [](const std::string& s) { SDL_SetClipboardText(s.c_str()); };
        Application::openURLHandler = [](const std::string& url) {
            if (!IsSafeExternalLink(url)) {
                Log::Warning("refused to open a link that is not a plain web or mail address");
                return;
            }
            if (SDL_OpenURL(url.c_str()) != 0) Log::Warning(std::string("could not open the link: ") + SDL_GetError());
        };
        float ddpi = 0;
        if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::dpi = ddpi;
    }
    art_ = std::make_unique<ArtLibrary>(renderer_);
    text_ = std::make_unique<TextRenderer>(renderer_);
    scene_ = std::make_unique<SceneRenderer>(renderer_, *art_, *text_);
    Application::isHeadless = false;
    minimised_ = unmapped_ = false;
    focused_ = true;
    std::fill(std::begin(pressedOnBars_), std::end(pressedOnBars_), false);
    framesDrawn_ = presents_ = 0;
    pacer_.Restart();
    UpdateScreenSize();
    if (audio_) {
        audio_->AwaitEffects();
        Audio::SetBackend(audio_);
    }
    quit_ = false;
    return true;
}

void SdlPlatform::Close() {
    alive_.reset();
    if (audio_) {
        Audio::SetBackend(nullptr);
        audio_.reset();
    }
    scene_.reset();
    text_.reset();
    art_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        Application::clipboardGetter = nullptr;
        Application::clipboardSetter = nullptr;
        Application::openURLHandler = nullptr;
    }
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInit_ = false;
    fingers_.clear();
    mouseFinger_ = -1;
}

void SdlPlatform::Attach(World& world) {
    if (!alive_) alive_ = std::make_shared<SdlPlatform*>(this);
    std::weak_ptr<SdlPlatform*> self = alive_;
    world.onInput = [self] {
        if (auto p = self.lock()) (*p)->PumpEvents();
    };
    world.onRender = [self] {
        if (auto p = self.lock()) (*p)->RenderFrame();
    };
}

void SdlPlatform::Detach(World& world) {
    world.onInput = nullptr;
    world.onRender = nullptr;
}

void SdlPlatform::UpdateScreenSize() {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    // A minimised window may report no size at all: the game keeps the one it had.
    if (w <= 0 || h <= 0) return;
    letterbox_ = Letterbox::Fit(w, h);
    Screen::width = letterbox_.w;
    Screen::height = letterbox_.h;
    if (scene_) scene_->SetPlacement(letterbox_);
}

int SdlPlatform::FingerSlot(int64_t finger, bool create) {
    auto it = std::find(fingers_.begin(), fingers_.end(), finger);
    if (it != fingers_.end()) return int(it - fingers_.begin());
    if (!create) return -1;
    auto free = std::find(fingers_.begin(), fingers_.end(), int64_t(-1));
    if (free != fingers_.end()) {
        *free = finger;
        return int(free - fingers_.begin());
    }
    fingers_.push_back(finger);
    return int(fingers_.size()) - 1;
}

// A pointer position in output pixels, in the game's screen coordinates. A press on the bars is
// none of the game's business; a pointer that went down in the game and moves or lets go on the
// bars is still followed, beyond the area's edge, so that a drag always ends.
std::optional<Vector2> SdlPlatform::PointerToScreen(float px, float py, bool pressing) const {
    if (pressing) return letterbox_.ScreenIfInside(px, py);
    return letterbox_.ToScreen(px, py);
}

void SdlPlatform::PumpEvents() {
    if (audio_) audio_->Poll();
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    // Heard by the game in the frame's input step, so a handler may change pages as a button would.
    Application::SetPaused(minimised() || !focused_);
}

void SdlPlatform::HandleWindowEvent(uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateScreenSize(); break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        // Some desktops unmap a window instead (another workspace): as good as minimised.
        case SDL_WINDOWEVENT_HIDDEN: unmapped_ = true; break;
        case SDL_WINDOWEVENT_SHOWN: unmapped_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        default: break;
    }
    if (audio_) audio_->SetPaused(minimised());
    // The window's pixels may have been replaced (a new surface after a resize, a window that was
    // covered or shown again): the next frame is drawn whole rather than over what changed. The
    // pointer coming and going, the focus and a move leave them as they were.
    switch (event) {
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_MOVED: break;
        default:
            if (scene_) scene_->Invalidate();
    }
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Window points to output pixels (they differ on high-density screens).
    const float kx = float(letterbox_.outW) / float(std::max(ww, 1)), ky = float(letterbox_.outH) / float(std::max(wh, 1));
    auto mousePixel = [&](int x, int y) { return std::pair{(float(x) + 0.5f) * kx, (float(y) + 0.5f) * ky}; };
    auto touchPixel = [&](float x, float y) { return std::pair{x * float(letterbox_.outW), y * float(letterbox_.outH)}; };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            Application::Quit();
            break;
        case SDL_WINDOWEVENT: HandleWindowEvent(e.window.event); break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            auto [px, py] = mousePixel(e.motion.x, e.motion.y);
            Input::QueueMouseMove(*PointerToScreen(px, py, false));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = MapButton(e.button.button);
            if (b < 0) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            auto [px, py] = mousePixel(e.button.x, e.button.y);
            if (!down && pressedOnBars_[b]) {
                pressedOnBars_[b] = false;
                break;
            }
            const std::optional<Vector2> at = PointerToScreen(px, py, down);
            if (down) pressedOnBars_[b] = !at;
            if (at) Input::QueueMouseButton(b, down, *at);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int64_t id = int64_t(e.tfinger.fingerId);
            const bool down = e.type == SDL_FINGERDOWN, up = e.type == SDL_FINGERUP;
            auto [px, py] = touchPixel(e.tfinger.x, e.tfinger.y);
            const std::optional<Vector2> at = PointerToScreen(px, py, down);
            // A finger put down on the bars gets no slot, so neither its moves nor its lifting count.
            const int slot = FingerSlot(id, down && at);
            if (slot < 0 || !at) break;
            const Vector2 p = *at;
            Input::QueueTouch(slot, down ? TouchPhase::Began : (up ? TouchPhase::Ended : TouchPhase::Moved), p);
            if (down && mouseFinger_ < 0) mouseFinger_ = id;
            if (id == mouseFinger_) {
                if (down || up)
                    Input::QueueMouseButton(0, down, p);
                else
                    Input::QueueMouseMove(p);
                if (up) mouseFinger_ = -1;
            }
            if (up) fingers_[size_t(slot)] = -1;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = MapKey(e.key.keysym.sym);
            if (k != KeyCode::None) Input::QueueKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            Input::QueueScroll({float(e.wheel.x) * flip, float(e.wheel.y) * flip});
            break;
        }
        case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
        default: break;
    }
}

void SdlPlatform::RenderFrame() {
    if (!scene_ || minimised()) return;
    UpdateScreenSize();
    scene_->Draw();
    ++framesDrawn_;
}

void SdlPlatform::Present() {
    if (!renderer_ || !scene_ || minimised()) return;
    const SceneRenderer::Stats& st = scene_->stats();
    if (!st.changed) return;
    ++presents_;
    if (window_ && software_ && !st.whole) {
        // The software renderer draws into the window's own pixels: only what was drawn again
        // needs to reach the window system.
        const std::vector<int>& r = scene_->redrawnRects();
        presentRects_.clear();
        for (size_t i = 0; i + 3 < r.size(); i += 4)
            presentRects_.push_back({r[i] + letterbox_.x, r[i + 1] + letterbox_.y, r[i + 2], r[i + 3]});
        SDL_RenderFlush(renderer_);
        if (SDL_UpdateWindowSurfaceRects(window_, presentRects_.data(), int(presentRects_.size())) == 0) return;
    }
    SDL_RenderPresent(renderer_);
    if (window_) LogFirstFrame();
}

void SdlPlatform::WaitWhileMinimised(std::optional<double> until) {
    const double freq = double(SDL_GetPerformanceFrequency());
    while (minimised() && !quit_ && !Application::quitRequested()) {
        int timeout = 250;
        if (until) {
            const double left = *until - double(SDL_GetPerformanceCounter()) / freq;
            if (left <= 0) return;
            timeout = std::clamp(int(std::ceil(left * 1000)), 1, timeout);
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, timeout)) HandleEvent(e);
    }
}

int SdlPlatform::Run(World& world, std::optional<double> seconds) {
    Attach(world);
    const double freq = double(SDL_GetPerformanceFrequency());
    auto now = [freq] { return double(SDL_GetPerformanceCounter()) / freq; };
    const double start = now();
    const std::optional<double> until = seconds ? std::optional<double>(start + *seconds) : std::nullopt;
    pacer_.Restart();
    while (!quit_ && !Application::quitRequested()) {
        const double frameStart = now();
        if (until && frameStart >= *until) break;
        pacer_.SetTargetRate(Application::targetFrameRate);
        // A long stall (a window being dragged, a debugger) is not played as one huge step.
        world.Tick(float(std::min(pacer_.BeginFrame(frameStart), 0.25)));
        Present();
        if (minimised()) {
            WaitWhileMinimised(until);
            pacer_.Restart();
            continue;
        }
        // Vertical sync may or may not have held the present back: the clock says.
        const double rest = pacer_.EndFrame(now());
        if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
    Detach(world);
    return 0;
}

bool SdlPlatform::ReadPixels(std::vector<uint32_t>& out, int& w, int& h, bool wholeOutput) {
    if (!renderer_) return false;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ow <= 0 || oh <= 0) return false;
    SDL_Rect area{0, 0, ow, oh};
    if (!wholeOutput && letterbox_.outW == ow && letterbox_.outH == oh) area = {letterbox_.x, letterbox_.y, letterbox_.w, letterbox_.h};
    w = area.w;
    h = area.h;
    out.assign(size_t(w) * size_t(h), 0);
    // SDL reads within the viewport; between frames that is the whole output.
    SDL_RenderSetViewport(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0) return false;
    for (uint32_t& p : out) p |= 0xff000000u;  // the frame is opaque; some targets leave alpha at 0
    return true;
}

bool SdlPlatform::Screenshot(const std::string& path, std::string* error) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h, true)) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    std::vector<unsigned char> buf(size_t(stride) * size_t(h));
    for (int y = 0; y < h; ++y) std::copy_n(px.begin() + ptrdiff_t(y) * w, w, reinterpret_cast<uint32_t*>(buf.data() + size_t(y) * size_t(stride)));
    cairo_surface_t* s = cairo_image_surface_create_for_data(buf.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot write " + path + ": " + cairo_status_to_string(st);
        return false;
    }
    return true;
}

std::string SdlPlatform::rendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name ? info.name : "";
}

}  // namespace Kestrel::Platform
