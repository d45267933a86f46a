#pragma once
// The share sheet's stand-in on the desktop: the picture goes to the player's pictures folder as
// a PNG under a new name, the text and link go to the clipboard, and the player is told where
// the picture went.
#include <functional>
#include <string>

#include "engine/services/log_once.h"
#include "engine/services/share_service.h"
#include "platform/services/png_encoder.h"

namespace Kestrel::Platform {

// Reads the frame just drawn; false (with the reason) when there is none.
using FrameSource = std::function<bool(FrameImage& frame, std::string* error)>;

struct DesktopShareOptions {
    std::string picturesFolder;  // "" for the player's pictures folder, looked up at each share
    std::string filePrefix = "plumtide";
    FrameSource frameSource;     // none in headless runs: screenshots are then skipped
    // Says what happened in a sentence (a desktop notification, a line on screen); the log
    // gets it when this is not set.
    std::function<void(const std::string& message)> tellPlayer;
};

class DesktopShareService final : public Engine::ShareService {
public:
    explicit DesktopShareService(DesktopShareOptions options);

    bool available() const override { return true; }
    void Share(const Engine::ShareRequest& request, Callback done) override;

    // The sentence that tells the player about a share.
    static std::string Message(const Engine::ShareResult& result, bool pictureFailed);

private:
    // The PNG to save: the one given, or the frame encoded; "" (with the reason) for none.
    std::string Picture(const Engine::ShareRequest& request, std::string& error);

    DesktopShareOptions options_;
    Engine::LogOnce noFrames_;
};

}  // namespace Kestrel::Platform
