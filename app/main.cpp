// plumtide: the game. Headless runs step the engine at a fixed 1/60 s.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/application.h"
#include "engine/key_value_store.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace Kestrel;

namespace {
constexpr float kFixedStep = 1.f / 60.f;

int RunHeadless(const App::Options& o) {
    Engine::Application::isHeadless = true;
    Engine::World world;
    double seconds = o.seconds.value_or(10.0);
    auto frames = static_cast<long long>(seconds * 60.0 + 0.5);
    for (long long f = 0; f < frames && !Engine::Application::quitRequested(); ++f) world.Tick(kFixedStep);
    Engine::KeyValueStore::main().Save();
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
    if (o.seed) Engine::Random::InitState(*o.seed);
    if (!o.headless) {
        std::fprintf(stderr, "plumtide: this build has no window yet; run with --headless\n");
        return 2;
    }
    return RunHeadless(o);
}
