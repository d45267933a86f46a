/*
 * Shows pictures of promoted titles in the panel's image and opens the link of the one on show.
 * GenerateCrossAds fills the list from JSON, LoadCrossAds picks an entry and brings its picture,
 * and ConnectInnerAd acts on the entry picked last. A picture is looked for in memory, then in the
 * cache folder, and then downloaded; what is found is kept under the entry's title.
 */
#include "game/services/cross_ads_assistant.h"

#include <cstdio>
#include <filesystem>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/ui/graphic.h"
#include "game/profile/tracking.h"

namespace Kestrel {
namespace {

// 8 MiB (8388608 bytes), the limit for a cached file as well as for a download.
constexpr size_t kMaxPictureBytes = 8u << 20;

// The ranges are spelled out so that the answer does not depend on the locale; a cache name must
// come out the same in each run.
bool PlainFileChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// 64-bit FNV-1a: short, stable across runs and machines.
uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned char, since a negative char would be widened with its sign and change the
    // upper bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A missing key and a value that is not a string both give "", so a number as "id" is treated as
// absent.
std::string Member(const Engine::Json& element, const char* key) {
    if (!element.contains(key) || !element[key].is_string()) return "";
    return element[key].get<std::string>();
}

}  // namespace

void CrossAdsAssistant::Awake() { main = this; }

// The decoded pictures were registered under names kept in pictures_, so they are removed here.
// `main` is cleared only if it still points to this object, as a newer one may have taken its
// place.
void CrossAdsAssistant::OnDestroy() {
    for (const auto& [title, picture] : pictures_) Engine::Pictures::Remove(picture);
    pictures_.clear();
    if (main == this) main = nullptr;
}

// Adds to the list without clearing it, so a second call extends it. Text that does not parse or
// has no "OneLink" array changes nothing.
void CrossAdsAssistant::GenerateCrossAds(const std::string& text) {
    Engine::Json j;
    std::string why;
    if (!Engine::ParseJson(text, j, &why) || !j.is_object() || j.empty()) return;
    if (!j.contains("OneLink") || !j["OneLink"].is_array()) return;
    size_t skipped = 0;
    for (const Engine::Json& element : j["OneLink"]) {
        if (!element.is_object()) {
            ++skipped;
            continue;
        }
        crossAds.push_back({Member(element, "title"), Member(element, "img"), Member(element, "id")});
    }
    if (skipped) Engine::Log::Info("cross promotion: " + std::to_string(skipped) + " entries that are not objects skipped");
}

const CrossAdsAssistant::CrossAds* CrossAdsAssistant::Current() const {
    if (cross_rotation < 0 || static_cast<size_t>(cross_rotation) >= crossAds.size()) return nullptr;
    return &crossAds[static_cast<size_t>(cross_rotation)];
}

void CrossAdsAssistant::ConnectInnerAd() {
    const CrossAds* entry = Current();
    if (!entry) return;
    if (!entry->link.empty()) Engine::Application::OpenURL(entry->link);
    Tracking::LogEvent("c_cross_ad", {entry->title});
}

// A title of plain characters, up to 64 long, is its own file name: "Game1" gives "Game1.jpg".
// Otherwise the hash of the full title is added, so "a b" becomes "a_b-", 16 hex digits and
// ".jpg", and does not meet the file of "a_b".
std::string CrossAdsAssistant::CacheFileName(std::string_view title) {
    std::string name;
    bool changed = title.empty() || title.size() > 64;
    for (char c : title.substr(0, 64)) {
        if (PlainFileChar(c)) {
            name += c;
        } else {
            name += '_';
            changed = true;
        }
    }
    if (changed) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "%s%016llx", name.empty() ? "" : "-", static_cast<unsigned long long>(Fnv1a(title)));
        name += hash;
    }
    return name + ".jpg";
}

std::string CrossAdsAssistant::CachePath(std::string_view title) {
    return Engine::Application::temporaryCachePath() + "/" + CacheFileName(title);
}

Engine::RoutineHandle CrossAdsAssistant::LoadCrossAds(bool random) {
    // The newest request is the one the panel waits for.
    if (IsLoading()) loading_.Stop();
    loading_ = StartCoroutine(OnLoadCrossAds(random));
    return loading_;
}

Engine::Routine CrossAdsAssistant::OnLoadCrossAds(bool random) {
    if (crossAds.empty()) co_return;
    const int32_t count = static_cast<int32_t>(crossAds.size());
    // Goes round the list: with 3 entries, 2 is followed by 0. A random pick may give the same
    // entry again.
    int32_t index = (cross_rotation + 1) % count;
    if (random) index = std::uniform_int_distribution<int32_t>(0, count - 1)(pick_);
    if (index < 0) index = 0;
    cross_rotation = index;
    // A copy, because the coroutine is suspended during the download and the list may grow and
    // move its entries meanwhile.
    const CrossAds entry = crossAds[static_cast<size_t>(index)];

    if (auto known = pictures_.find(entry.title); known != pictures_.end()) {
        Show(known->second);
        co_return;
    }
    const std::string path = CachePath(entry.title);
    std::string bytes, why;
    Engine::Picture picture;
    if (Engine::ReadWholeFile(path, bytes, kMaxPictureBytes) && !bytes.empty()) {
        if (Engine::DecodePicture(bytes, picture, &why)) {
            const std::string name = Engine::Pictures::Add(std::move(picture));
            pictures_[entry.title] = name;
            Show(name);
            co_return;
        }
        // A damaged cache file is fetched again and replaced.
        Engine::Log::Info("cross promotion: cached picture of \"" + entry.title + "\" unreadable (" + why + ")");
    }

    if (entry.imgUrl.empty()) co_return;
    Engine::HttpRequest request;
    request.url = entry.imgUrl;
    request.timeoutSeconds = 20;
    request.maxResponseBytes = kMaxPictureBytes;
    auto op = Engine::HttpClient::main().Send(std::move(request));
    Engine::WaitUntil finished = op->Wait();
    // A newer LoadCrossAds can stop the routine while it waits here; the older picture is then
    // neither kept nor shown over the newer one.
    co_await finished;
    const Engine::HttpResponse& response = op->response;
    if (!response.ok()) {
        Engine::Log::Info("cross promotion: picture of \"" + entry.title + "\" not downloaded: " +
                          (response.error.empty() ? "request failed" : response.error));
        co_return;
    }
    if (!Engine::DecodePicture(response.body, picture, &why)) {
        Engine::Log::Info("cross promotion: picture of \"" + entry.title + "\" not shown: " + why);
        co_return;
    }
    // Kept as JPEG; a JPEG as it came, so it loses nothing by being kept.
    std::string jpeg;
    if (Engine::PictureFormatOf(response.body) == Engine::PictureFormat::Jpeg)
        jpeg = response.body;
    else
        Engine::EncodeJpeg(picture, jpeg);
    std::error_code ec;
    std::filesystem::create_directories(Engine::Application::temporaryCachePath(), ec);
    // A failed write is only logged: the picture is already decoded and is still shown, and a
    // later run downloads it again.
    if (!jpeg.empty() && !Engine::WriteFileAtomically(path, jpeg, &why))
        Engine::Log::Info("cross promotion: picture of \"" + entry.title + "\" not cached: " + why);
    // Comes after the encoding, since the move gives the picture away.
    const std::string name = Engine::Pictures::Add(std::move(picture));
    pictures_[entry.title] = name;
    Show(name);
}

void CrossAdsAssistant::Show(const std::string& picture) {
    if (Engine::Image* image = crossAdsImage.get()) image->sprite = picture;
}

}  // namespace Kestrel
