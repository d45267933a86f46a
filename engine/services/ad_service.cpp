/*
 * Supplies a fallback advert service and the pointer that chooses between it and an installed one.
 * In the fallback, failure callbacks from Load and Show are queued through Later together with a
 * weak reference to the advert's alive_ flag. Poll then runs the queued callbacks whose advert
 * still exists.
 */
#include "engine/services/ad_service.h"

#include "engine/services/log_once.h"

namespace Kestrel::Engine {
namespace {

// Without a network every request fails, on the next poll as a network would answer.
class NoAdverts final : public AdService {
public:
    bool available() const override { return false; }
    void SetDataProcessingOptions(std::vector<std::string>) override {}
    void Initialize() override { said_("adverts are not available here; every request fails (said once)"); }

    std::unique_ptr<FullScreenAd> CreateAd(AdFormat, const std::string&, FullScreenAdEvents events) override {
        return std::make_unique<Ad>(*this, std::move(events));
    }
    std::unique_ptr<BannerAd> CreateBanner(const std::string&, BannerEvents events) override {
        return std::make_unique<Banner>(*this, std::move(events));
    }
    void Poll(double) override {
        std::vector<Due> due;
        // Swapping the queue out first means a handler that calls Load again queues for the next
        // Poll, instead of growing the vector being walked.
        due.swap(due_);
        // Expiry is tested just before each run, so an advert destroyed by an earlier handler in
        // the same batch gets no callback.
        for (Due& d : due)
            if (!d.alive.expired()) d.run();
    }
    bool Showing() const override { return false; }

private:
    static constexpr const char* kWhy = "no advertising service";
    struct Due {
        // Expires with the advert, which holds the only lasting strong reference; a queued entry
        // does not prolong it.
        std::weak_ptr<bool> alive;
        std::function<void()> run;
    };

    class Ad final : public FullScreenAd {
    public:
        Ad(NoAdverts& owner, FullScreenAdEvents events) : owner_(owner), events_(std::move(events)) {}
        void Load(const AdRequest&) override {
            // The handler is copied into the closure, so it stays valid even if it destroys this
            // advert, and events_ with it, while running. An unset handler queues nothing.
            if (auto f = events_.failedToLoad) owner_.Later(alive_, [f] { f(kWhy); });
        }
        bool IsLoaded() const override { return false; }
        void Show() override {
            if (auto f = events_.failedToShow) owner_.Later(alive_, [f] { f(kWhy); });
        }

    private:
        NoAdverts& owner_;
        FullScreenAdEvents events_;
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    };

    class Banner final : public BannerAd {
    public:
        Banner(NoAdverts& owner, BannerEvents events) : owner_(owner), events_(std::move(events)) {}
        void Load(const AdRequest&) override {
            if (auto f = events_.failedToLoad) owner_.Later(alive_, [f] { f(kWhy); });
        }
        bool IsLoaded() const override { return false; }
        void Show() override {}
        void Hide() override {}

    private:
        NoAdverts& owner_;
        BannerEvents events_;
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    };

    void Later(const std::shared_ptr<bool>& alive, std::function<void()> run) { due_.push_back({alive, std::move(run)}); }

    std::vector<Due> due_;
    LogOnce said_;
};

AdService* g_installed = nullptr;

}  // namespace

std::string AdRequest::Extra(const std::string& key) const {
    // The first match wins when a key is repeated, and a key set to "" cannot be told from an
    // absent one.
    for (const auto& [k, v] : extras)
        if (k == key) return v;
    return "";
}

AdService& AdService::main() {
    static NoAdverts none;
    return g_installed ? *g_installed : none;
}

void AdService::Install(AdService* service) { g_installed = service; }

}  // namespace Kestrel::Engine
