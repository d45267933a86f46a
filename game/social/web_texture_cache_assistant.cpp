/*
 * Fetches pictures by URL and shares each result among everyone who asks for it. GetTexture
 * answers from imageCache if it can; otherwise it joins or starts a download in requestCache and
 * waits frame by frame until the HTTP callback marks it done. A decoded picture moves to
 * imageCache and is registered for drawing, while a failed one leads to another attempt.
 */
#include "game/social/web_texture_cache_assistant.h"

#include "engine/http_client.h"
#include "engine/log.h"

namespace Kestrel {
namespace {
bool FetchableUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

void WebTextureCacheAssistant::Awake() { main = this; }

void WebTextureCacheAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

std::shared_ptr<WebTextureCacheAssistant::Download> WebTextureCacheAssistant::StartDownload(const std::string& url) {
    auto download = std::make_shared<Download>();
    ++downloadsStarted;
    Engine::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = 15;
    request.maxResponseBytes = Engine::kMaxPictureBytes;
    // The callback holds the download weakly and never touches the component, so a late answer is
    // dropped once nobody keeps the download any more.
    std::weak_ptr<Download> pending = download;
    Engine::HttpClient::main().Send(std::move(request), [pending, url](const Engine::HttpResponse& r) {
        std::shared_ptr<Download> d = pending.lock();
        if (!d) return;
        // Set on failure too, or the routines waiting on this download would never go on.
        d->done = true;
        if (!r.ok()) return;
        auto picture = std::make_shared<Engine::Picture>();
        std::string why;
        if (Engine::DecodePicture(r.body, *picture, &why))
            d->picture = std::move(picture);
        else
            Engine::Log::Warning("a friend's picture is unreadable (" + why + "); skipped");
    });
    return download;
}

// The parameters are taken by value because the routine outlives the call that started it. Each
// path that runs to its end calls a given callback once, with null when there is no picture.
Engine::Routine WebTextureCacheAssistant::GetTexture(std::string url, Callback callback) {
    if (url.empty()) {
        if (callback) callback(nullptr);
        co_return;
    }
    if (auto cached = imageCache.find(url); cached != imageCache.end()) {
        if (callback) callback(cached->second);
        co_return;
    }
    if (!FetchableUrl(url)) {
        if (callback) callback(nullptr);
        co_return;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // One download per URL at a time: a second asker waits on the first one's.
        std::shared_ptr<Download> download;
        if (auto inFlight = requestCache.find(url); inFlight != requestCache.end()) {
            download = inFlight->second;
        } else {
            download = StartDownload(url);
            requestCache[url] = download;
        }
        while (!download->done) co_await Engine::NextFrame{};
        // The comparison protects a newer download. If A and B wait on a failed one, A removes it
        // and starts a second; B then finds the second under this URL, leaves it alone and joins
        // it on its next attempt.
        if (auto it = requestCache.find(url); it != requestCache.end() && it->second == download) requestCache.erase(it);
        if (download->picture) {
            // Each waiter of a finished download comes through here, but only the first adds the
            // picture and registers it.
            auto [it, added] = imageCache.emplace(url, download->picture);
            if (added) Engine::Pictures::Register(Engine::Pictures::NameOf(url), it->second);
            if (callback) callback(it->second);
            co_return;
        }
        // Another asker's download may have succeeded meanwhile.
        if (auto cached = imageCache.find(url); cached != imageCache.end()) {
            if (callback) callback(cached->second);
            co_return;
        }
    }
    if (callback) callback(nullptr);
}

void WebTextureCacheAssistant::Fetch(std::string url, Callback callback) { StartCoroutine(GetTexture(std::move(url), std::move(callback))); }

}  // namespace Kestrel
