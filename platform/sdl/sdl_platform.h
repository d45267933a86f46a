#pragma once
// The desktop platform: a window (or an off-screen surface) with an SDL renderer, the event pump
// that feeds the engine's input and screen size, clipboard and links, sound, and screenshots.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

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
    bool hidden = false;
    bool offscreen = false;    // no window at all: a software renderer on a memory surface
    bool vsync = true;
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
    void RenderFrame();
    void Present();
    bool quit() const { return quit_; }

    // Runs the window in real time until it is closed, the game quits, or `seconds` pass.
    int Run(Engine::World& world, std::optional<double> seconds = std::nullopt);

    // The pixels of the last drawn frame, ARGB8888, top row first.
    bool ReadPixels(std::vector<uint32_t>& out, int& w, int& h);
    // Writes the last drawn frame as a PNG.
    bool Screenshot(const std::string& path, std::string* error = nullptr);

    SDL_Renderer* renderer() const { return renderer_; }
    std::string rendererName() const;
    bool softwareRenderer() const { return software_; }
    SdlAudio* audio() const { return audio_.get(); }
    ArtLibrary& art() { return *art_; }
    TextRenderer& text() { return *text_; }
    SceneRenderer& scene() { return *scene_; }

private:
    void UpdateScreenSize();
    int FingerSlot(int64_t finger, bool create);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool software_ = false;
    bool vsync_ = false;
    bool quit_ = false;
    bool videoInit_ = false;
    std::shared_ptr<SdlPlatform*> alive_;  // what the world's hooks check before calling in
    std::unique_ptr<ArtLibrary> art_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<SceneRenderer> scene_;
    std::shared_ptr<SdlAudio> audio_;
    std::vector<int64_t> fingers_;  // slot = engine finger id; the first one acts as the mouse
    int64_t mouseFinger_ = -1;
};

}  // namespace Kestrel::Platform
