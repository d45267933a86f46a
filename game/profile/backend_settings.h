#pragma once
// Where the game's backend is and how the game introduces itself to it. Values come from
// content/config/backend.json; environment variables override them per deployment:
// PLUMTIDE_GATEWAY_URL, PLUMTIDE_GATEWAY_API_KEY, PLUMTIDE_IDENTITY_POOL_ID, PLUMTIDE_GAME_TITLE,
// PLUMTIDE_PLATFORM_NAME, PLUMTIDE_GATEWAY_CA_FILE, PLUMTIDE_SOCIAL_URL.
#include <string>
#include <string_view>

namespace Kestrel {

struct BackendSettings {
    // Base of the gateway functions, ending in "/prod/"; "<base>dynamodb/" and "<base>cognito/".
    std::string gatewayBaseUrl;
    std::string apiKey;
    std::string identityPoolId;
    // Several games share the backend tables; this names ours in every request.
    std::string gameTitle = "plumtide";
    // "" means the engine's name for the running platform.
    std::string platformName;
    // A CA bundle to trust instead of the system's (a deployment with its own certificate).
    std::string caFile;
    // Base of the social network's graph paths; "" means the development social service of the
    // gateway's own server ("<scheme>://<host:port>/social/").
    std::string socialBaseUrl;

    // Applies the members of a JSON object; unknown members and wrong types are logged and skipped.
    bool Apply(std::string_view jsonText, std::string* error = nullptr);
    void ApplyEnvironment();
    // content/config/backend.json (when present), then the environment.
    bool LoadFromContent();

    // Every service configured here runs on this machine (loopback hosts only), as the embedded
    // backend does; false when none is configured.
    bool ServicesOnThisMachine() const;

    std::string PlatformName() const;
    std::string FunctionUrl(std::string_view funcName) const;
    std::string SocialUrl() const;
};

// The engine's platform name: "LinuxPlayer", "Android", "IPhonePlayer" ...
std::string RuntimePlatformName();

}  // namespace Kestrel
