#include "engine/services/share_service.h"

#include "engine/services/log_once.h"

namespace Kestrel::Engine {
namespace {

class NoSharing final : public ShareService {
public:
    bool available() const override { return false; }
    void Share(const ShareRequest&, Callback done) override {
        said_("sharing is not available here; shares are skipped (said once)");
        // The flags keep their false defaults, so only error is set, and done hears it before
        // Share returns.
        ShareResult result;
        result.error = "sharing is not available";
        if (done) done(result);
    }

private:
    LogOnce said_;
};

ShareService* g_installed = nullptr;

}  // namespace

ShareService& ShareService::main() {
    static NoSharing none;
    return g_installed ? *g_installed : none;
}

void ShareService::Install(ShareService* service) { g_installed = service; }

}  // namespace Kestrel::Engine
