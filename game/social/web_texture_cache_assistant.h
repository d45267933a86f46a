#pragma once
// Friends' pictures, downloaded once per run: each URL is fetched at most once at a time (later
// askers wait on the download in flight), tried up to four times, decoded and kept for the rest
// of the run. A kept picture is drawn by the sprite name Pictures::NameOf(url).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/picture.h"
#include "engine/routine.h"

namespace Kestrel {

class WebTextureCacheAssistant : public Engine::Component {
public:
    using Callback = std::function<void(std::shared_ptr<const Engine::Picture> picture)>;
    static constexpr int kAttempts = 4;

    static inline WebTextureCacheAssistant* main = nullptr;

    // One download in flight.
    struct Download {
        bool done = false;
        std::shared_ptr<const Engine::Picture> picture;  // none when it failed
    };

    std::map<std::string, std::shared_ptr<const Engine::Picture>> imageCache;
    std::map<std::string, std::shared_ptr<Download>> requestCache;
    // Downloads started so far (for tests and benchmarks).
    int downloadsStarted = 0;

    void Awake() override;
    void OnDestroy() override;

    // Delivers the picture of `url` (or none) to `callback`.
    Engine::Routine GetTexture(std::string url, Callback callback);
    // Starts GetTexture on this controller, so the download outlives whoever asked.
    void Fetch(std::string url, Callback callback);

private:
    std::shared_ptr<Download> StartDownload(const std::string& url);
};

}  // namespace Kestrel
