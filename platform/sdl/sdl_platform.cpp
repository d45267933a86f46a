#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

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
        default: return KeyCode::None;
    }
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
    // The software renderer draws into the window's own framebuffer, never through a GPU
    // texture, so its output is the same bytes on every machine.
    if (o.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
        if (!o.software) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
            vsync_ = renderer_ && o.vsync;
        }
        if (!renderer_) {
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
    UpdateScreenSize();
    if (o.audio) {
        std::string why;
        audio_ = SdlAudio::Open(&why);
        if (audio_)
            Audio::SetBackend(audio_);
        else
            Log::Warning("no sound: " + why);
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
    if (w > 0 && h > 0) {
        Screen::width = w;
        Screen::height = h;
    }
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

void SdlPlatform::PumpEvents() {
    if (audio_) audio_->Poll();
    if (!window_) return;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Window points to drawable pixels (they differ on high-density screens), origin bottom left.
    auto toScreen = [&](int x, int y) {
        float kx = float(Screen::width) / float(std::max(ww, 1)), ky = float(Screen::height) / float(std::max(wh, 1));
        return Vector2{(float(x) + 0.5f) * kx, float(Screen::height) - (float(y) + 0.5f) * ky};
    };
    auto touchToScreen = [&](float x, float y) { return Vector2{x * float(Screen::width), (1.f - y) * float(Screen::height)}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateScreenSize();
                // The window's pixels may have been replaced (a new surface after a resize):
                // the next frame is drawn whole rather than over what changed.
                if (scene_) scene_->Invalidate();
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::QueueMouseMove(toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = MapButton(e.button.button);
                if (b >= 0) Input::QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, toScreen(e.button.x, e.button.y));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int64_t id = int64_t(e.tfinger.fingerId);
                bool down = e.type == SDL_FINGERDOWN, up = e.type == SDL_FINGERUP;
                int slot = FingerSlot(id, down);
                if (slot < 0) break;
                Vector2 p = touchToScreen(e.tfinger.x, e.tfinger.y);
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
            case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
            default: break;
        }
    }
}

void SdlPlatform::RenderFrame() {
    if (!scene_) return;
    UpdateScreenSize();
    scene_->Draw();
}

void SdlPlatform::Present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

int SdlPlatform::Run(World& world, std::optional<double> seconds) {
    Attach(world);
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 start = SDL_GetPerformanceCounter(), last = start;
    while (!quit_ && !Application::quitRequested()) {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = std::clamp(double(now - last) / freq, 0.0, 0.25);
        last = now;
        if (seconds && double(now - start) / freq >= *seconds) break;
        world.Tick(float(dt));
        Present();
        if (!vsync_) {
            // Without vertical sync, sleep off the rest of the frame instead of spinning.
            double frame = 1.0 / std::max(1, Application::targetFrameRate);
            double spent = double(SDL_GetPerformanceCounter() - now) / freq;
            if (spent < frame) SDL_Delay(Uint32((frame - spent) * 1000));
        }
    }
    Detach(world);
    return 0;
}

bool SdlPlatform::ReadPixels(std::vector<uint32_t>& out, int& w, int& h) {
    if (!renderer_) return false;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    out.assign(size_t(w) * size_t(h), 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0) return false;
    for (uint32_t& p : out) p |= 0xff000000u;  // the frame is opaque; some targets leave alpha at 0
    return true;
}

bool SdlPlatform::Screenshot(const std::string& path, std::string* error) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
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
