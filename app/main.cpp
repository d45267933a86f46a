// plumtide: the game. Headless runs step the engine at a fixed 1/60 s; the window runs in real
// time; screenshot runs draw off-screen at the fixed step. The window and the screenshots play a
// level (--level FILE, or the shipped levels one after another).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_backend.h"
#include "app/level_runner.h"
#include "app/options.h"
#include "app/windowed_game.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/network_probe.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"
#include "engine/services/ad_service.h"
#include "engine/services/social_network.h"
#include "game/profile/backend_settings.h"
#include "platform/ads/house_ad_service.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/social/graph_social_network.h"
#include "platform/services/desktop_services.h"

using namespace Kestrel;

namespace {
constexpr float kFixedStep = 1.f / 60.f;

// The desktop's adverts (the game's own, drawn by its pages) while a game with pages runs;
// PLUMTIDE_SHORT_ADS=1 makes them a few seconds long.
struct HouseAdverts {
    Platform::HouseAdService service{Platform::HouseAdOptions::FromEnvironment()};
    HouseAdverts() { Engine::AdService::Install(&service); }
    ~HouseAdverts() { Engine::AdService::Install(nullptr); }
};

// The social network of the desktop while a game with pages runs: the graph service named by the
// backend settings (the development social service of the game's server by default).
struct SocialNetworkLayer {
    Platform::GraphSocialNetwork network{Options()};
    SocialNetworkLayer() { Engine::SocialNetwork::Install(&network); }
    ~SocialNetworkLayer() { Engine::SocialNetwork::Install(nullptr); }
    static Platform::GraphSocialOptions Options() {
        BackendSettings backend;
        backend.LoadFromContent();
        Platform::GraphSocialOptions o;
        o.baseUrl = backend.SocialUrl();
        o.caFile = backend.caFile;
        return o;
    }
};
// The desktop's stand-ins for the phone's services (notifications, sharing, game services, the
// event log) while a game with pages runs; shares take their picture from the platform's last
// frame.
std::unique_ptr<Platform::DesktopServices> OpenDesktopServices(Platform::SdlPlatform& platform) {
    Platform::DesktopServicesOptions options;
    options.analytics = Platform::AnalyticsEnabledByEnvironment();
    options.frameSource = [&platform](Platform::FrameImage& frame, std::string* error) {
        if (!platform.ReadPixels(frame.argb, frame.width, frame.height)) {
            if (error) *error = "the frame could not be read";
            return false;
        }
        return true;
    };
    return std::make_unique<Platform::DesktopServices>(std::move(options));
}

int RunHeadless(const App::Options& o) {
    Engine::Application::isHeadless = true;
    Engine::World world;
    double seconds = o.seconds.value_or(10.0);
    auto frames = static_cast<long long>(seconds * 60.0 + 0.5);
    for (long long f = 0; f < frames && !Engine::Application::quitRequested(); ++f) world.Tick(kFixedStep);
    Engine::KeyValueStore::main().Save();
    return 0;
}

int RunWindowed(const App::Options& o) {
    std::string error;
    // The backend starts while the window opens; it stops when the game ends.
    App::GameBackend backend;
    backend.Launch();
    Platform::PlatformOptions po;
    if (o.width) po.width = *o.width;
    if (o.height) po.height = *o.height;
    po.software = o.renderer == "software";
    po.gpu = o.renderer == "gpu";
    Platform::SdlPlatform platform;
    if (!platform.Open(po, &error)) {
        std::fprintf(stderr, "plumtide: cannot open a window: %s\nplumtide: run with --headless to play without a display\n",
                     error.c_str());
        return 2;
    }
    // A player's game asks the system whether it is online; headless and screenshot runs count
    // the network as present, so that they play the same on every machine.
    Engine::Application::SetNetworkProbe(std::make_shared<Engine::SystemNetworkProbe>());
    backend.Ready();
    HouseAdverts adverts;
    SocialNetworkLayer social;
    std::unique_ptr<Platform::DesktopServices> services = OpenDesktopServices(platform);
    // Each start follows the desktop's language (the game's texts fall back to English).
    Engine::Application::systemLanguage = Engine::SystemLanguageFromEnvironment();
    Engine::World world;
    App::WindowedGame game(o);
    if (!game.Start(world, &error)) {
        std::fprintf(stderr, "plumtide: %s\n", error.c_str());
        return 1;
    }
    platform.Run(world, o.seconds);
    Engine::KeyValueStore::main().Save();
    if (!game.failed().empty()) {
        std::fprintf(stderr, "plumtide: %s\n", game.failed().c_str());
        return 1;
    }
    return 0;
}

int RunScreenshot(const App::Options& o) {
    std::string error;
    App::GameBackend backend;
    if (o.withBackend) backend.Launch();
    Platform::PlatformOptions po;
    po.offscreen = true;  // the software renderer on a memory surface: no display needed
    po.audio = false;
    if (o.width) po.width = *o.width;
    if (o.height) po.height = *o.height;
    Engine::Screen::width = po.width;
    Engine::Screen::height = po.height;
    Platform::SdlPlatform platform;
    if (!platform.Open(po, &error)) {
        std::fprintf(stderr, "plumtide: cannot draw off-screen: %s\n", error.c_str());
        return 1;
    }
    if (o.withBackend) backend.Ready();
    HouseAdverts adverts;
    SocialNetworkLayer social;
    std::unique_ptr<Platform::DesktopServices> services = OpenDesktopServices(platform);
    // Each start follows the desktop's language (the game's texts fall back to English).
    Engine::Application::systemLanguage = Engine::SystemLanguageFromEnvironment();
    Engine::World world;
    App::WindowedGame game(o);
    if (!game.Start(world, &error)) {
        std::fprintf(stderr, "plumtide: %s\n", error.c_str());
        return 1;
    }
    platform.Attach(world);
    auto frames = std::max(1LL, static_cast<long long>(o.seconds.value_or(2.0) * 60.0 + 0.5));
    for (long long f = 0; f < frames && !Engine::Application::quitRequested(); ++f) world.Tick(kFixedStep);
    if (!game.failed().empty()) {
        std::fprintf(stderr, "plumtide: %s\n", game.failed().c_str());
        return 1;
    }
    if (!platform.Screenshot(*o.screenshot, &error)) {
        std::fprintf(stderr, "plumtide: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    App::ParseResult parsed = App::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "plumtide: %s\n%s", parsed.error.c_str(), App::Usage().c_str());
        return 2;
    }
    const App::Options& o = parsed.options;
    if (o.help) {
        std::fputs(App::Usage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("plumtide %s\n", Engine::Application::version.c_str());
        return 0;
    }
    if (o.seed) Engine::Random::InitState(*o.seed);
    if (o.level && o.headless) return App::RunLevel(o, std::cout, std::cerr);
    if (o.screenshot) return RunScreenshot(o);
    if (!o.headless) return RunWindowed(o);
    return RunHeadless(o);
}
