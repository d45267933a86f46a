/*
 * Carries out a share on the desktop: the picture, given or taken from the screen, is saved as a
 * new file, and the text and link go to the clipboard. The two halves are independent, so either
 * one succeeding counts as shared. Problems are gathered into one error string for the log and the
 * caller, while the player gets a simpler sentence.
 */
#include "platform/services/desktop_share_service.h"

#include <cstdio>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/log.h"
#include "platform/services/pictures_folder.h"

namespace Kestrel::Platform {
namespace {

// The picture's name comes from the caller and becomes part of a file name: a short plain name,
// or the usual one.
std::string PictureName(const std::string& name) {
    bool plain = !name.empty() && name.size() <= 64;
    // Dots and slashes fail the test, so a name such as "../a" becomes "screenshot" and can't lead
    // out of the folder.
    for (char c : name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    return plain ? name : "screenshot";
}

std::string Stamp(Engine::DateTime local) {
    char text[32];
    // Fixed widths make names sort by time: 5 March 2031, 14:07:09 gives "20310305-140709".
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.Year(), local.Month(), local.Day(), local.Hour(),
                  local.Minute(), local.Second());
    return text;
}

std::string ClipboardText(const Engine::ShareRequest& request) {
    if (request.link.empty()) return request.text;
    if (request.text.empty()) return request.link;
    return request.text + " " + request.link;
}

void AddError(std::string& errors, const std::string& error) {
    if (error.empty()) return;
    errors += errors.empty() ? error : "; " + error;
}

}  // namespace

DesktopShareService::DesktopShareService(DesktopShareOptions options) : options_(std::move(options)) {}

// An empty return with `error` untouched means no picture was asked for; with `error` set, one was
// wanted and failed. A given picture wins over a screenshot, and a bad one doesn't fall back to
// it.
std::string DesktopShareService::Picture(const Engine::ShareRequest& request, std::string& error) {
    if (!request.png.empty()) {
        if (LooksLikePng(request.png)) return request.png;
        error = "the picture given is not a PNG";
        return "";
    }
    if (!request.withScreenshot) return "";
    if (!options_.frameSource) {
        noFrames_("sharing: no screen to read here; pictures are left out (said once)");
        error = "no screen to take a picture of";
        return "";
    }
    FrameImage frame;
    std::string why, png;
    // Encoding is tried only once a frame was read, so `why` comes from the step that failed.
    if (!options_.frameSource(frame, &why) || !EncodePng(frame, png, &why)) {
        error = "no picture of the screen: " + why;
        return "";
    }
    return png;
}

void DesktopShareService::Share(const Engine::ShareRequest& request, Callback done) {
    Engine::ShareResult result;
    std::string pictureError;
    std::string png = Picture(request, pictureError);
    AddError(result.error, pictureError);
    if (!png.empty()) {
        std::string folder = options_.picturesFolder.empty() ? PicturesFolder(UserFolders::FromEnvironment()) : options_.picturesFolder;
        std::string stem = options_.filePrefix + "-" + PictureName(request.screenshotName) + "-" + Stamp(Engine::DateTime::Now());
        std::string why;
        result.picturePath = SaveNewFile(folder, stem, "png", png, &why);
        result.pictureSaved = !result.picturePath.empty();
        AddError(result.error, why);
    }
    result.clipboardText = ClipboardText(request);
    if (!result.clipboardText.empty()) {
        Engine::Application::SetSystemCopyBuffer(result.clipboardText);
        result.shared = true;
    } else if (png.empty()) {
        // Joins any earlier error: a bad picture without text gives "the picture given is not a
        // PNG; nothing to share".
        AddError(result.error, "nothing to share");
    }
    result.shared = result.shared || result.pictureSaved;
    // The picture failed if it couldn't be had or couldn't be saved; one never asked for is no
    // failure.
    std::string message = Message(result, !pictureError.empty() || (!png.empty() && !result.pictureSaved));
    if (options_.tellPlayer)
        options_.tellPlayer(message);
    else
        Engine::Log::Info("sharing: " + message);
    if (!result.error.empty()) Engine::Log::Warning("sharing: " + result.error);
    // Called before Share returns, after failures too, so callers must look at the result.
    if (done) done(result);
}

std::string DesktopShareService::Message(const Engine::ShareResult& result, bool pictureFailed) {
    std::string message;
    if (result.pictureSaved) message = "Picture saved to " + result.picturePath + ".";
    // Share never passes a saved picture together with a failed one, so this replaces nothing.
    if (pictureFailed) message = "The picture could not be saved.";
    if (!result.clipboardText.empty())
        message += std::string(message.empty() ? "" : " ") + "The text and link are on the clipboard, ready to paste.";
    if (message.empty()) message = "Nothing was shared.";
    return message;
}

}  // namespace Kestrel::Platform
