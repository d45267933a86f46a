#pragma once
// Where the game's backend is and how the game introduces itself to it. Values come from
// content/config/backend.json; environment variables override them per deployment:
// PLUMTIDE_GATEWAY_URL, PLUMTIDE_GATEWAY_API_KEY, PLUMTIDE_IDENTITY_POOL_ID, PLUMTIDE_GAME_TITLE,
// PLUMTIDE_PLATFORM_NAME, PLUMTIDE_GATEWAY_CA_FILE.
//
// The gateway is either a URL or "embedded": the game then runs its own plumtide-server on this
// machine (the game's start-up launches it and tells these settings where it answers), and while
// none answers there is no backend at all, which the game treats as having no network.
#include <string>
#include <string_view>

namespace Kestrel {

struct BackendSettings {
    static constexpr std::string_view kEmbedded = "embedded";

    // Base of the gateway functions, ending in "/prod/"; "<base>dynamodb/" and "<base>cognito/".
    // Or "embedded".
    std::string gatewayBaseUrl;
    std::string apiKey;
    std::string identityPoolId;
    // Several games share the backend tables; this names ours in every request.
    std::string gameTitle = "plumtide";
    // "" means the engine's name for the running platform.
    std::string platformName;
    // A CA bundle to trust instead of the system's (a deployment with its own certificate).
    std::string caFile;

    // Applies the members of a JSON object; unknown members and wrong types are logged and skipped.
    bool Apply(std::string_view jsonText, std::string* error = nullptr);
    void ApplyEnvironment();
    // content/config/backend.json (when present), then the environment.
    bool LoadFromContent();

    // Every service configured here runs on this machine (loopback hosts only), as the embedded
    // backend does; false when none is configured.
    bool ServicesOnThisMachine() const;

    bool Embedded() const { return gatewayBaseUrl == kEmbedded; }
    // Where the gateway answers: the configured URL, or the embedded server's gateway; "" when
    // there is none.
    std::string GatewayBaseUrl() const;

    std::string PlatformName() const;
    // "" when there is no gateway.
    std::string FunctionUrl(std::string_view funcName) const;

    // The embedded server of this run: its root URL ("http://127.0.0.1:PORT/") once it answers,
    // "" while none does.
    static void SetEmbeddedServer(std::string rootUrl);
    static const std::string& EmbeddedServer();

private:
    static inline std::string embeddedServer_;
};

// The engine's platform name: "LinuxPlayer", "Android", "IPhonePlayer" ...
std::string RuntimePlatformName();

}  // namespace Kestrel
