/*
 * Works out the base address for episode downloads and builds episode URLs on it. FromContent
 * reads the settings file first and the environment second; Base resolves the embedded backend
 * when asked. An empty base carries through to an empty URL.
 */
#include "game/board/episode_server.h"

#include <cstdlib>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/board/episode_levels.h"
#include "game/profile/backend_settings.h"

namespace Kestrel {
namespace {
constexpr const char* kSettingsFile = "config/content_server.json";

// Empty stays empty because it means no server; a lone "/" would count as one.
std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}
}  // namespace

bool EpisodeServer::Apply(std::string_view jsonText, std::string* error) {
    Engine::Json j;
    std::string reason;
    if (!Engine::ParseJson(jsonText, j, &reason) || !j.is_object()) {
        // `reason` is empty when the text parsed but is not an object, hence the fallback wording.
        if (error) *error = reason.empty() ? "not a JSON object" : reason;
        return false;
    }
    // A bad setting is skipped with a warning and `baseUrl` keeps its value; the result is still
    // true.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "baseUrl")
            Engine::Log::Warning(std::string(kSettingsFile) + ": setting '" + it.key() + "' is unknown; skipped");
        else if (!it.value().is_string())
            Engine::Log::Warning(std::string(kSettingsFile) + ": 'baseUrl' skipped: expected a text");
        else
            baseUrl = WithSlash(it.value().get<std::string>());
    }
    return true;
}

EpisodeServer EpisodeServer::FromContent() {
    EpisodeServer server;
    std::string text, error;
    if (Engine::Application::ReadResource(kSettingsFile, text) && !server.Apply(text, &error))
        Engine::Log::Warning(std::string(kSettingsFile) + ": " + error);
    // Read last so that it wins over the file; a variable set to nothing clears the server.
    if (const char* url = std::getenv("PLUMTIDE_CONTENT_URL")) server.baseUrl = WithSlash(url);
    return server;
}

std::string EpisodeServer::Base() const {
    // The comparison includes the slash because WithSlash has already turned "embedded" into
    // "embedded/".
    if (baseUrl != "embedded/") return baseUrl;
    return WithSlash(BackendSettings::EmbeddedServer());
}

std::string EpisodeServer::EpisodeUrl(int episode, int version) const {
    const std::string base = Base();
    return base.empty() ? std::string() : base + "games/plumtide/episode/" + EpisodeFileName(episode, version);
}

}  // namespace Kestrel
