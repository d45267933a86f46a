/*
 * Brings up the embedded server in two steps, so the caller can do other start-up work in between.
 * Launch reads the settings and begins the start; Ready later waits for an answer and publishes
 * the address through BackendSettings. What Launch learns reaches Ready in embedded_, launched_
 * and failure_, so Launch has to run first.
 */
#include "app/game_backend.h"

#include <filesystem>
#include <utility>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/backend_settings.h"
#include "platform/backend/embedded_backend.h"

namespace Kestrel::App {
namespace {
// The episodes the game ships ("episodes/ep_0001.json" ...) with their versions, as the remote
// configuration announces them: JSON text of episode key to version.
std::string ShippedEpisodeVersions() {
    // A file that cannot be read or parsed, or has no whole-number version, is left out and the
    // rest still count. With version 3 in episodes/ep_0001.json the result is {"ep_0001":3}.
    Engine::Json versions = Engine::Json::object();
    for (const std::string& path : Engine::Application::ListResources("episodes", ".json")) {
        std::string text;
        Engine::Json doc;
        if (!Engine::Application::ReadResource(path, text) || !Engine::ParseJson(text, doc) || !doc.is_object()) continue;
        auto version = doc.find("version");
        if (version == doc.end() || !version->is_number_integer()) continue;
        versions[std::filesystem::path(path).stem().string()] = version->get<int64_t>();
    }
    return Engine::ToCompactJson(versions);
}
}  // namespace

GameBackend::GameBackend(std::string serverBinary)
    : serverBinary_(std::move(serverBinary)), server_(std::make_unique<Platform::EmbeddedBackend>()) {}

// Defined here because deleting server_ needs the complete EmbeddedBackend, which the header only
// declares.
GameBackend::~GameBackend() {
    if (server_->running()) {
        server_->Stop();
        BackendSettings::SetEmbeddedServer("");
    }
}

std::string GameBackend::FirstStartSeed() {
    BackendSettings settings;
    settings.LoadFromContent();
    Engine::Json item = Engine::Json::object();
    item["Title"] = settings.gameTitle;
    item["Platform"] = settings.PlatformName();
    item["Version"] = Engine::Application::version;
    item["Terms"] = "1";
    // This value is JSON text inside JSON, not a nested object, so its quotes are escaped when the
    // seed is written out.
    item["Episode"] = ShippedEpisodeVersions();
    Engine::Json seed = Engine::Json::object();
    seed["versions"] = Engine::Json::array({item});
    return Engine::ToCompactJson(seed);
}

void GameBackend::Launch() {
    BackendSettings settings;
    settings.LoadFromContent();
    embedded_ = settings.Embedded();
    // Leaving here keeps embedded_ false, which Ready takes as nothing to wait for.
    if (!embedded_) return;
    Platform::EmbeddedBackendOptions options;
    options.serverBinary = serverBinary_.empty()
                               ? Platform::EmbeddedBackend::FindServerBinary(Platform::EmbeddedBackend::ThisProgram())
                               : serverBinary_;
    options.dataDir = (std::filesystem::path(Engine::Application::persistentDataPath()) / "backend").string();
    options.apiKey = settings.apiKey;
    options.identityPoolId = settings.identityPoolId;
    // The function itself is handed over, not its result, so the episode files are read only if
    // the launcher calls it.
    options.firstStartSeed = FirstStartSeed;
    if (options.serverBinary.empty()) {
        failure_ = "plumtide-server is not beside " + Platform::EmbeddedBackend::ThisProgram();
        return;
    }
    launched_ = server_->Launch(options, &failure_);
}

bool GameBackend::Ready() {
    if (!embedded_) return true;
    // launched_ is tested first, so after a failed launch there is no wait and failure_ keeps the
    // reason Launch stored.
    if (launched_ && server_->WaitUntilAnswering(&failure_)) {
        BackendSettings::SetEmbeddedServer(server_->rootUrl());
        Engine::Log::Info("embedded backend answering at " + server_->rootUrl());
        return true;
    }
    // A further call of Ready then fails at once instead of waiting again.
    launched_ = false;
    BackendSettings::SetEmbeddedServer("");
    Engine::Log::Warning("the embedded backend cannot start (" + failure_ + "); playing offline");
    return false;
}

std::string GameBackend::rootUrl() const { return server_->rootUrl(); }

}  // namespace Kestrel::App
