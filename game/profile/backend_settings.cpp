/*
 * Gathers the backend settings and builds request URLs from them. LoadFromContent applies the JSON
 * file first and the environment second, so the environment wins, and it is applied even when the
 * file cannot be read as settings. FunctionUrl builds on GatewayBaseUrl, which returns the
 * configured URL or, in embedded mode, one made from the server root that SetEmbeddedServer
 * stored. That root is static, so all instances share it.
 */
#include "game/profile/backend_settings.h"

#include <cstdlib>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/network_probe.h"

namespace Kestrel {

std::string RuntimePlatformName() {
    using Engine::RuntimePlatform;
    switch (Engine::Application::platform) {
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    }
    // Reached only by a platform value outside the cases above. With no `default` label, compilers
    // can warn when an enumerator is left out.
    return "LinuxPlayer";
}

bool BackendSettings::Apply(std::string_view jsonText, std::string* error) {
    Engine::Json j;
    std::string parseError;
    // Valid JSON that is not an object leaves parseError empty, which is how the message is
    // chosen.
    if (!Engine::ParseJson(jsonText, j, &parseError) || !j.is_object()) {
        if (error) *error = parseError.empty() ? "backend settings are not a JSON object" : parseError;
        return false;
    }
    // Members are applied one at a time, so fields the object does not mention keep their earlier
    // values.
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string* field = it.key() == "gatewayBaseUrl"   ? &gatewayBaseUrl
                             : it.key() == "apiKey"         ? &apiKey
                             : it.key() == "identityPoolId" ? &identityPoolId
                             : it.key() == "gameTitle"      ? &gameTitle
                             : it.key() == "platformName"   ? &platformName
                             : it.key() == "caFile"         ? &caFile
                                                            : nullptr;
        if (!field) {
            Engine::Log::Warning("backend setting '" + it.key() + "' is unknown; skipped");
        } else if (!it.value().is_string()) {
            Engine::Log::Warning("backend setting '" + it.key() + "' skipped: expected a text");
        } else {
            *field = it.value().get<std::string>();
        }
    }
    return true;
}

void BackendSettings::ApplyEnvironment() {
    auto take = [](const char* name, std::string& field) {
        // Only an unset variable is passed over; one set to an empty text still replaces the
        // field.
        if (const char* v = std::getenv(name)) field = v;
    };
    take("PLUMTIDE_GATEWAY_URL", gatewayBaseUrl);
    take("PLUMTIDE_GATEWAY_API_KEY", apiKey);
    take("PLUMTIDE_IDENTITY_POOL_ID", identityPoolId);
    take("PLUMTIDE_GAME_TITLE", gameTitle);
    take("PLUMTIDE_PLATFORM_NAME", platformName);
    take("PLUMTIDE_GATEWAY_CA_FILE", caFile);
}

bool BackendSettings::LoadFromContent() {
    std::string text;
    // A missing file is not a failure: the result stays true and the defaults stand, subject to
    // the environment.
    bool ok = true;
    if (Engine::Application::ReadResource("config/backend.json", text)) {
        std::string error;
        ok = Apply(text, &error);
        if (!ok) Engine::Log::Warning("config/backend.json: " + error);
    }
    ApplyEnvironment();
    return ok;
}

bool BackendSettings::ServicesOnThisMachine() const {
    if (Embedded()) return true;
    bool any = false;
    for (const std::string* url : {&gatewayBaseUrl}) {
        if (url->empty()) continue;
        // One host beyond loopback settles the answer, while empty URLs are skipped and do not
        // count as configured.
        if (!Engine::IsLoopbackUrl(*url)) return false;
        any = true;
    }
    return any;
}

std::string BackendSettings::PlatformName() const { return platformName.empty() ? RuntimePlatformName() : platformName; }

std::string BackendSettings::GatewayBaseUrl() const {
    if (!Embedded()) return gatewayBaseUrl;
    // Relies on the stored root ending in "/", which SetEmbeddedServer ensures.
    return embeddedServer_.empty() ? std::string() : embeddedServer_ + "prod/";
}

std::string BackendSettings::FunctionUrl(std::string_view funcName) const {
    std::string base = GatewayBaseUrl();
    if (base.empty()) return {};
    // A base ending in "/prod" and the function "cognito" give "/prod/cognito/", the same as a
    // base ending in "/prod/".
    if (base.back() != '/') base += '/';
    return base + std::string(funcName) + "/";
}

void BackendSettings::SetEmbeddedServer(std::string rootUrl) {
    // An empty root must stay empty, since that is what marks the embedded server as not
    // answering.
    if (!rootUrl.empty() && rootUrl.back() != '/') rootUrl += '/';
    embeddedServer_ = std::move(rootUrl);
}

const std::string& BackendSettings::EmbeddedServer() { return embeddedServer_; }

}  // namespace Kestrel
