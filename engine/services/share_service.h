#pragma once
// The share sheet: the game hands over a text, a link and, when asked, the frame just drawn.
#include <functional>
#include <string>

namespace Kestrel::Engine {

struct ShareRequest {
    std::string text;
    std::string link;
    // Attach a picture of the screen. The frame is read when Share is called, so a caller that
    // wants the finished frame calls it after waiting for the end of the frame.
    bool withScreenshot = false;
    std::string screenshotName = "screenshot";
    // An already encoded PNG to attach instead of reading the screen.
    std::string png;
};

struct ShareResult {
    bool shared = false;        // something reached the player's share target: text, link or picture
    bool pictureSaved = false;  // a picture was asked for and is kept at picturePath
    std::string picturePath;
    std::string clipboardText;  // what was put on the clipboard, when the target is the clipboard
    std::string error;          // what went wrong with any part that was asked for; "" when none
};

class ShareService {
public:
    using Callback = std::function<void(const ShareResult&)>;
    virtual ~ShareService() = default;

    virtual bool available() const = 0;
    // `done` runs on the main thread, possibly before Share returns.
    virtual void Share(const ShareRequest& request, Callback done) = 0;

    // The installed service, or a stand-in that reports every share as not done (and says so
    // once in the log).
    static ShareService& main();
    static void Install(ShareService* service);  // not owned; nullptr uninstalls
};

}  // namespace Kestrel::Engine
