// The episode store: loading a stage's episodes from the cache, the package or the content
// server into the level registry, and keeping the cached copies up to date with the versions
// the remote configuration announces.
#include <algorithm>
#include <array>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "game/board/episode_levels.h"
#include "game/board/episode_text.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/utils/utils.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
// Largest episode text taken from the cache or the server: the compressed form of the largest
// episode text accepted, with room to spare.
constexpr size_t kMaxStoredBytes = 2 * kMaxEpisodeTextBytes;
// Downloads of one episode within one stage load: a missing episode may need one to appear and
// one more when it is older than announced. More means the server keeps giving the same thing.
constexpr int kDownloadsPerEpisode = 2;

std::string PackagedName(int32_t ep) { return "ep/" + EpisodeKey(ep); }

// The cached file whole; none when it does not exist, the reason in `problem` when it cannot be read.
std::optional<std::string> ReadCachedFile(const std::string& path, std::string* problem = nullptr) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::string text, error;
    if (!Engine::ReadWholeFile(path, text, kMaxStoredBytes, &error)) {
        if (problem) *problem = error;
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ReadPackaged(int32_t ep) {
    std::string text;
    if (!Engine::Application::ReadResource(PackagedName(ep), text)) return std::nullopt;
    return text;
}

// One stored copy of an episode, read and parsed.
struct Copy {
    std::string where;  // the file or the packaged resource; "" when there is no such copy
    Engine::Json doc;
    std::string problem;  // "" when `doc` holds the parsed text
};

Copy Parsed(std::string where, const std::string& text) {
    Copy copy{std::move(where), {}, {}};
    if (text.empty())
        copy.problem = "empty";
    else if (!Engine::ParseJson(text, copy.doc, &copy.problem))
        copy.problem = "not JSON: " + copy.problem;
    return copy;
}

Copy CachedCopy(int32_t ep) {
    const std::string path = FieldAssistant::GetEpisodePDPath(ep);
    std::string problem;
    if (const std::optional<std::string> text = ReadCachedFile(path, &problem)) return Parsed(path, ReadEpisodeText(*text));
    return Copy{problem.empty() ? "" : path, {}, problem};
}

Copy PackagedCopy(int32_t ep) {
    const std::optional<std::string> text = ReadPackaged(ep);
    return text ? Parsed(PackagedName(ep), *text) : Copy{};
}

// The episode as stored on the device: the cached copy when it can be used, else the packaged
// one. A damaged cached copy is passed over for the package; the next download replaces it.
// Reading touches nothing the game shares, so it runs off the main thread; what it found wrong
// is reported by the main thread (Report).
struct Stored {
    std::optional<EpisodeLevels> episode;
    bool found = false;                // some copy exists, usable or not
    std::vector<std::string> skipped;  // the copies passed over, with the reason
    std::vector<std::string> warnings;  // parts of the levels read passed over
    bool needsUpdate = false;          // a level names a goal this version cannot read
};

void Use(Stored& stored, const Copy& copy) {
    if (copy.where.empty()) return;
    stored.found = true;
    EpisodeLevels episode;
    std::string why = copy.problem;
    std::vector<std::string> warnings;
    if (why.empty() && EpisodeLevels::FromJson(copy.doc, episode, &why, &stored.needsUpdate, &warnings)) {
        stored.warnings.insert(stored.warnings.end(), warnings.begin(), warnings.end());
        stored.episode = std::move(episode);
    } else {
        stored.skipped.push_back(copy.where + " cannot be used as an episode (" + why + "); skipped");
    }
}

Stored ReadStored(int32_t ep) {
    Stored stored;
    Use(stored, CachedCopy(ep));
    if (!stored.episode) Use(stored, PackagedCopy(ep));
    return stored;
}

void Report(const Stored& stored) {
    for (const std::string& line : stored.warnings) Engine::Log::Warning(line);
    for (const std::string& line : stored.skipped) Engine::Log::Warning(line);
    if (stored.needsUpdate && FieldAssistant::onNeedsUpdate) FieldAssistant::onNeedsUpdate();
}

// Reads the episodes of a stage from the device in parallel: decompressing and parsing them is
// most of the work of a stage load, and they do not depend on one another.
class StageReader {
public:
    void Start(int32_t firstEpisode) {
        first_ = firstEpisode;
        for (auto& read : reads_) read = {};
        for (int32_t i = 0; i < FieldAssistant::countEpisodePerStage; ++i) {
            try {
                reads_[static_cast<size_t>(i)] = std::async(std::launch::async, ReadStored, firstEpisode + i);
            } catch (const std::system_error&) {
                // No thread to spare: read on the main thread when it is needed.
            }
        }
    }
    // Each read ahead serves once; after a download the episode is read again.
    Stored Take(int32_t ep) {
        const int32_t i = ep - first_;
        Stored stored = i >= 0 && i < FieldAssistant::countEpisodePerStage && reads_[static_cast<size_t>(i)].valid()
                            ? reads_[static_cast<size_t>(i)].get()
                            : ReadStored(ep);
        Report(stored);
        return stored;
    }

private:
    int32_t first_ = 0;
    std::array<std::future<Stored>, FieldAssistant::countEpisodePerStage> reads_;
};
}  // namespace

void FieldAssistant::UpdateEpisodeVer(std::string_view data) {
    Engine::Json j;
    if (!Engine::ParseJson(data, j) || !j.is_object()) {
        Engine::Log::Warning("the announced episode versions are not a JSON object; the previous ones are kept");
        return;
    }
    episodever.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        int32_t version = 0;
        if (JsonToInteger(it.value(), version))
            episodever[it.key()] = version;
        else
            Engine::Log::Warning("announced version of " + it.key() + " is not an integer; skipped");
    }
}

std::string FieldAssistant::GetEpisodePDPath(int32_t ep) {
    return (std::filesystem::path(Engine::Application::persistentDataPath()) / (EpisodeKey(ep) + ".txt")).string();
}

std::string FieldAssistant::LoadEpisodeFromLocal(int32_t ep) {
    std::string problem;
    if (const std::optional<std::string> cached = ReadCachedFile(GetEpisodePDPath(ep), &problem)) return ReadEpisodeText(*cached);
    if (!problem.empty()) Engine::Log::Warning(problem + "; the cached episode is not used");
    return ReadPackaged(ep).value_or("");
}

Engine::Routine FieldAssistant::DownLoadEpisode(int32_t ep, int32_t version, OnDonwloadComplete callback) {
    const std::string file = EpisodeFileName(ep, version);
    bool success = false;
    // A transfer that arrives damaged is asked for once more before the download counts as failed.
    for (int attempt = 0; attempt < 2 && !success; ++attempt) {
        if (!Utils::Utils::IsNetwrokAvailable() || episodeServer.Base().empty()) break;
        Engine::HttpRequest request;
        request.url = episodeServer.EpisodeUrl(ep, version);
        request.timeoutSeconds = 30;
        request.maxResponseBytes = kMaxStoredBytes;
        auto op = Engine::HttpClient::main().Send(std::move(request));
        Engine::WaitUntil finished = op->Wait();
        co_await finished;
        const Engine::HttpResponse& response = op->response;
        if (!response.ok()) {
            Engine::Log::Info("episode " + file + " not downloaded: " + (response.error.empty() ? "request failed" : response.error));
            break;
        }
        // What cannot be read is not kept: it would shadow the packaged copy.
        Stored downloaded;
        Use(downloaded, Parsed("downloaded " + file, ReadEpisodeText(response.body)));
        Report(downloaded);
        if (!downloaded.episode) continue;
        std::string error;
        if (!Engine::WriteFileAtomically(GetEpisodePDPath(ep), response.body, &error)) {
            Engine::Log::Warning("episode " + file + " downloaded but not cached: " + error);
            break;
        }
        success = true;
    }
    if (callback) callback(success);
}

Engine::RoutineHandle FieldAssistant::LoadEpisode(int32_t stage) { return StartCoroutine(OnLoadEpisode(stage)); }

Engine::Routine FieldAssistant::OnLoadEpisode(int32_t stage) {
    stage = std::max(stage, 0);
    if (currentStage == stage) co_return;
    std::vector<std::shared_ptr<LevelProfile>> profiles;
    int32_t ep = countEpisodePerStage * stage + 1;
    countLoadedEpisodes = 0;
    lastStage = false;
    int downloads = 0;  // of episode `ep` in this load
    StageReader reader;
    reader.Start(ep);
    auto next = [&] {
        countLoadedEpisodes += 1;
        ep += 1;
        downloads = 0;
    };
    while (countLoadedEpisodes < countEpisodePerStage) {
        const std::string key = EpisodeKey(ep);
        Stored stored = reader.Take(ep);
        const auto announced = episodever.find(key);
        const bool canDownload = announced != episodever.end() && downloads < kDownloadsPerEpisode;
        if (const std::optional<EpisodeLevels>& episode = stored.episode) {
            if (canDownload && episode->version && *episode->version < announced->second) {
                bool downloaded = false;
                OnDonwloadComplete done = [&downloaded](bool ok) { downloaded = ok; };
                downloads += 1;
                co_await DownLoadEpisode(ep, announced->second, done);
                if (downloaded) {
                    // Once is enough in this load, whatever version the server gave.
                    episodever[key] = 0;
                    continue;
                }
            }
            profiles.insert(profiles.end(), episode->levels.begin(), episode->levels.end());
            next();
        } else if (canDownload) {
            bool downloaded = false;
            OnDonwloadComplete done = [&downloaded](bool ok) { downloaded = ok; };
            downloads += 1;
            co_await DownLoadEpisode(ep, announced->second, done);
            if (!downloaded) next();  // given up
        } else if (stored.found || announced != episodever.end()) {
            // There is an episode here, but nothing usable came of it: given up, the stage goes on.
            next();
        } else {
            lastStage = true;
            if (countLoadedEpisodes > 0 || stage == 0) break;
            // The stage does not exist yet: the one below it is the last one.
            stage -= 1;
            ep = countEpisodePerStage * stage + 1;
            downloads = 0;
            reader.Start(ep);
        }
    }
    currentStage = stage;
    std::stable_sort(profiles.begin(), profiles.end(), [](const auto& a, const auto& b) { return a->level < b->level; });
    Level::ReplaceStage(profiles);
    if (onStageLoaded) onStageLoaded();
}

Engine::RoutineHandle FieldAssistant::LoadEpisodeGateway(int32_t stage) { return StartCoroutine(OnLoadEpisodeGateway(stage)); }

Engine::Routine FieldAssistant::OnLoadEpisodeGateway(int32_t stage) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Loading);
    co_await Utils::Utils::WaitFor(CPanel::Settled, 0);
    co_await OnLoadEpisode(stage);
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::LevelList);
}

}  // namespace Kestrel
