#pragma once
// The desktop platform: a window (or an off-screen surface) with an SDL renderer, the event pump
// that feeds the engine's input and screen size, clipboard and links, sound, and screenshots.
//
// Whatever the window's shape, the game is drawn into the largest centred area of the pages'
// portrait shape (see Letterbox), with bars around it: that area is the engine's screen, and
// pointer positions are taken into it. A minimised window, or one that lost the focus, pauses
// the application (Application::onApplicationPause); a minimised one draws nothing and sleeps.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/letterbox.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace Kestrel::Engine {
class World;
}

namespace Kestrel::Platform {

class ArtLibrary;
class TextRenderer;
class SceneRenderer;
class SdlAudio;

struct PlatformOptions {
    std::string title = "Plum Tide";
    int width = 720;  // portrait by default
    int height = 1280;
    bool fitToDisplay = true;  // shrink the window to fit the screen, keeping its shape
    bool software = false;     // SDL's software renderer: the same bytes on every run
    // The GPU renderer even where the software one is chosen by default: on SDL's offscreen and
    // dummy drivers, and where the only GL is a software one.
    bool gpu = false;
    bool hidden = false;
    bool offscreen = false;    // no window at all: a software renderer on a memory surface
    bool vsync = true;  // asked of the renderer; frames are paced by the clock all the same
    bool audio = true;
};

// Only http, https and mailto links without spaces or control characters are opened; anything
// else could be taken as a file, a program or an option by the desktop's opener.
bool IsSafeExternalLink(const std::string& url);

class SdlPlatform {
public:
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // False (with the reason) when there is no display or no renderer could be made.
    bool Open(const PlatformOptions& options, std::string* error = nullptr);
    void Close();
    bool isOpen() const { return renderer_ != nullptr; }

    // Feeds the world's input before each frame and draws after each frame's updates. The hooks
    // do nothing once this platform is closed, so either may go first.
    void Attach(Engine::World& world);
    void Detach(Engine::World& world);

    void PumpEvents();
    // Draws the frame; nothing while the window is minimised.
    void RenderFrame();
    // Shows the frame drawn last, unless it is the one on the screen already (nothing was drawn
    // again) or the window is minimised. With the software renderer only the redrawn parts go
    // to the window.
    void Present();
    bool quit() const { return quit_; }

    // Runs the window in real time until it is closed, the game quits, or `seconds` pass: one
    // frame every 1 / Application::targetFrameRate seconds at most, sleeping off the rest of
    // each frame, and asleep in the event queue while the window is minimised.
    int Run(Engine::World& world, std::optional<double> seconds = std::nullopt);

    // The game's area of the window and the bars around it (the whole output when the window
    // has the pages' shape).
    const Letterbox& letterbox() const { return letterbox_; }
    // Minimised, or taken off the screen by the desktop after it was shown.
    bool minimised() const { return minimised_ || unmapped_; }
    bool focused() const { return focused_; }
    // Frames drawn and presents made since the platform was opened.
    int64_t framesDrawn() const { return framesDrawn_; }
    int64_t presents() const { return presents_; }

    // The pixels of the last drawn frame, ARGB8888, top row first: the game's area (rows and
    // columns as the engine's screen has them), or with `wholeOutput` the whole window, bars
    // included.
    bool ReadPixels(std::vector<uint32_t>& out, int& w, int& h, bool wholeOutput = false);
    // Writes the last drawn frame, as the window shows it (bars included), as a PNG.
    bool Screenshot(const std::string& path, std::string* error = nullptr);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    std::string rendererName() const;
    bool softwareRenderer() const { return software_; }
    SdlAudio* audio() const { return audio_.get(); }
    ArtLibrary& art() { return *art_; }
    TextRenderer& text() { return *text_; }
    SceneRenderer& scene() { return *scene_; }

private:
    void UpdateScreenSize();
    void HandleEvent(const SDL_Event& e);
    void HandleWindowEvent(uint8_t event);
    // Sleeps in the event queue until the window is restored, the game quits, or `until` (in
    // performance-counter seconds) passes.
    void WaitWhileMinimised(std::optional<double> until);
    int FingerSlot(int64_t finger, bool create);
    std::optional<Engine::Vector2> PointerToScreen(float px, float py, bool pressing) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool software_ = false;
    bool quit_ = false;
    bool videoInit_ = false;
    std::shared_ptr<SdlPlatform*> alive_;  // what the world's hooks check before calling in
    std::unique_ptr<ArtLibrary> art_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<SceneRenderer> scene_;
    std::shared_ptr<SdlAudio> audio_;
    std::vector<int64_t> fingers_;  // slot = engine finger id; the first one acts as the mouse
    int64_t mouseFinger_ = -1;
    Letterbox letterbox_;
    bool minimised_ = false;
    bool unmapped_ = false;  // hidden after it was shown (a window opened hidden draws as usual)
    bool focused_ = true;  // until the window says otherwise (offscreen windows never get it)
    bool pressedOnBars_[3] = {false, false, false};  // its release is not the game's either
    FramePacer pacer_;
    int64_t framesDrawn_ = 0, presents_ = 0;
    std::vector<SDL_Rect> presentRects_;
};

}  // namespace Kestrel::Platform
